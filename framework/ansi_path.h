#pragma once
// The program keeps its paths narrow: ANSI code page text of at most MAX_PATH bytes with the
// terminator. The system gives names in UTF-16, where they may be longer than that or hold
// characters the code page has none for; such a name is told apart, never cut or altered into a
// path of another file.
#include <windows.h>

#include <cstddef>
#include <string>

// The longest path the system's wide functions take, in UTF-16 units with the terminator: room
// enough for any name the system hands over.
inline constexpr DWORD kLongestWidePath = 32768;

enum class AnsiPathFit {
  fits,             // a whole name of at most MAX_PATH - 1 bytes: usable as a path
  tooLong,          // the whole name takes MAX_PATH bytes or more, or was cut before it reached us
  unrepresentable,  // a character of it has no equivalent in the code page
  missing,          // the system gave no name at all
};

struct AnsiPath {
  AnsiPathFit fit = AnsiPathFit::missing;
  // The whole name in the code page, however long, each character that the code page cannot
  // represent shown as AfxUnrepresentableMark. A path to use only where fit is fits; otherwise
  // text to show.
  std::string text;
};

// The name of length UTF-16 units at wide, converted to the code page and checked.
AnsiPath AfxAnsiPath(const wchar_t* wide, size_t length, UINT codePage = CP_ACP);

// The mark that a character without a code in the code page shows as in the converted name: the
// default character '?'; UTF-8 has a code for every character, and what it cannot convert (half of
// a surrogate pair) it gives as U+FFFD, which a reader sees as the replacement character.
const wchar_t* AfxUnrepresentableMark(UINT codePage = CP_ACP);

// The name that a buffer of capacity UTF-16 units holds up to its first zero; a buffer without a
// zero holds a cut name (tooLong). Nothing past the buffer is read.
AnsiPath AfxAnsiPathFromBuffer(const wchar_t* buffer, size_t capacity, UINT codePage = CP_ACP);

// The full path of a module (nullptr: the executable), asked in UTF-16 so that it comes whole.
AnsiPath AfxGetModulePath(HMODULE hModule);
// The same path as the system gives it, in UTF-16; empty where it gives none or only a cut one.
std::wstring AfxGetModulePathW(HMODULE hModule);
