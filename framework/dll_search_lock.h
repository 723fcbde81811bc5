// The program's DLL search, locked against DLLs planted beside it (a Downloads folder holds
// whatever a web page put there): called first in WinMain, and by the tests' probe that shows a
// load by name refused under it.
#pragma once

#include <span>

// Takes the current folder out of the DLL search (Windows XP SP1 and later); where the system has
// SetDefaultDllDirectories (Windows 8, and Vista or 7 with KB2533623) limits every later load by
// name to the system folder; and loads the DLLs of PreloadedSystemDlls() by their full paths in
// the system folder, so that a later load of one by name finds it already loaded. Never fails
// aloud: a Windows without the function or without one of the DLLs goes on without it.
void LockDllSearch();

// The system DLLs that are not KnownDLLs and that user32, comctl32, the common file dialogs and
// the shell load by name once the program runs, which LockDllSearch loads from the system folder.
std::span<const wchar_t* const> PreloadedSystemDlls();
