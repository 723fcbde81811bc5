#pragma once
// The framework's standard report of a failure that ended a command.
#include <windows.h>

#include <string>

#include "files/file_error.h"

// The text for a file error: the message of its cause with the file's name (in the ANSI code page,
// as the program holds it) filled in, or the framework's word for an unnamed file where the
// failing operation knew no name.
std::wstring AfxFileErrorText(const tessaly::FileError& error);

// Shows the text in a message box owned by hwndOwner, with a stop icon and the application's
// title as caption.
void AfxReportFileError(const tessaly::FileError& error, HWND hwndOwner);

// The same, for any other failure that left a command handler.
void AfxReportUnexpectedError(HWND hwndOwner);
