#pragma once
// The framework's standard report of a failure that ended a command.
#include <windows.h>

#include <string>

#include "files/file_error.h"

// The text for a file error: the message of its cause with the file's name (in the ANSI code page,
// as the program holds it) filled in, or the framework's word for an unnamed file where the
// failing operation knew no name; then, for a failed save, each on a line of its own where the
// error says so: that the file it was to replace (outputName()) is kept, or that it may be
// damaged, and the name of the file it left beside it (the states of framework/file_replace.h).
std::wstring AfxFileErrorText(const tessaly::FileError& error);

// Shows the text in a message box owned by hwndOwner, with a stop icon and the application's
// title as caption. Never raises: where the text cannot be made (no memory left), the unexpected
// error's text, which needs no memory, stands in its place.
void AfxReportFileError(const tessaly::FileError& error, HWND hwndOwner) noexcept;

// The same, for any other failure that ended a command. A code (a common dialog's extended error,
// for one) is shown after the text, where there is one.
void AfxReportUnexpectedError(HWND hwndOwner, DWORD code = 0) noexcept;
