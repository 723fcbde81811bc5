#pragma once
// Handing a file to the shell's "open" verb, as a person double-clicks it.
#include <string>

// Asks the shell to open the file at path (UTF-16, so whole on every code page), shown normally,
// with no owner, parameters or working folder. Returns whether the shell took it; what the shell
// or the program it starts makes of the file is not the caller's to see.
bool AfxShellOpen(const std::wstring& path);
