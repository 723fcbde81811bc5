#pragma once
// The texts that the program shows reach the screen through the wide API, converted from the code
// page they are written in, never read in whatever the system's code page is: the program's own
// texts are code page 932 bytes, the names of files are held in the ANSI code page.
#include <windows.h>

#include <cstddef>
#include <string>

// The code page of the texts in the program's sources and texts files, the one the build compiles
// narrow literals into (tessaly.names).
inline constexpr UINT kTextCodePage = TESSALY_TEXT_CODE_PAGE;

// text (up to its zero) in UTF-16, read in codePage; an empty text for nullptr.
std::wstring AfxWideText(const char* text, UINT codePage = kTextCodePage);
inline std::wstring AfxWideText(const std::string& text, UINT codePage) { return AfxWideText(text.c_str(), codePage); }

// The longest run of characters that AfxMessageName leaves on one line, and the longest name, in
// UTF-16 units, that it shows whole.
inline constexpr std::size_t kLongestRun = 48;
inline constexpr std::size_t kLongestShownName = 520;

// A file's name (held in nameCodePage) laid out for a message box, in UTF-16. The name is read
// whole in its code page first, so that no break ever falls inside a character, whatever the code
// page: single-byte, double-byte (a trail byte of a backslash's value is no backslash) or UTF-8;
// and it is broken and cut only between characters as a reader sees them (a letter with its
// accents, a joined emoji, a flag: text_characters.h), which are what its lengths count.
// The box wraps its text at spaces and between the characters of East Asian scripts, so a long
// run of other characters (a long ASCII folder name) would make it wider than the screen: such a
// run is broken into lines of at most kLongestRun characters, after a backslash where one lies
// in the second half of the line. A name longer than kLongestShownName units keeps its beginning
// and its end around a "…", so that the box stays within the screen however long the name is.
std::wstring AfxMessageName(const std::string& name, UINT nameCodePage = CP_ACP);

// A text that names a file: text (code page 932) with its first "%1" replaced by the file's
// name (nameCodePage), laid out by AfxMessageName, and its first "%2" by second, which is put in
// first, so that a name holding "%2" stays as it is. A text without them comes back as it is.
std::wstring AfxNamingText(const char* text, const std::string& fileName, UINT nameCodePage = CP_ACP,
                           const std::wstring& second = std::wstring());
