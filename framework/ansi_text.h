#pragma once
// Narrow text in an ANSI code page, walked a character at a time: in a double-byte code page (932)
// a lead byte and the byte after it are one character, and that second byte may have the value
// of a backslash or of any other ASCII character.
#include <windows.h>

#include <cstddef>
#include <string>

// The bytes of the character that starts at text[i] (i < text.size()): 2 for a lead byte of
// codePage followed by a byte, else 1. A lead byte at the very end stands alone.
std::size_t AfxCharBytes(const std::string& text, std::size_t i, UINT codePage = CP_ACP);

// The longest run of single-byte characters other than spaces that BreakLongRuns leaves whole.
inline constexpr std::size_t kLongestRun = 48;

// A file's name laid out for a message box. The box wraps its text only at spaces and between
// double-byte characters, so a long run of other single-byte characters (a long ASCII folder
// name) would make it wider than the screen: such a run is broken into lines of at most
// kLongestRun bytes, after a backslash where one lies in the second half of the line.
std::string BreakLongRuns(const std::string& name, UINT codePage = CP_ACP);
