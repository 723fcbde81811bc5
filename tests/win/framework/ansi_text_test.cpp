// Narrow text walked a character at a time in a given code page, and file names laid out for a
// message box.
#include <gtest/gtest.h>

#include <string>

#include "framework/ansi_text.h"

namespace {

// The literals are code page 932 bytes: ソ is 0x83 0x5C and 表 is 0x95 0x5C, a trail byte of the
// backslash's value; in code page 1252 each of those bytes is a character of its own.
TEST(AnsiText, CharBytesTakesALeadByteAndItsTrailAsOneCharacter) {
  struct Case {
    const char* label;
    std::string text;
    std::size_t at;
    UINT codePage;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"ASCII", "a\\b", 1, 932, 1},
      {"katakana so", "aソ", 1, 932, 2},
      {"the trail byte of so read on its own", "ソ", 1, 932, 1},
      {"a lead byte at the very end", std::string("a\x83"), 1, 932, 1},
      {"the same bytes in code page 1252", "aソ", 1, 1252, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AfxCharBytes(c.text, c.at, c.codePage), c.bytes) << c.label;
}

TEST(AnsiText, BreakLongRunsBreaksOnlySingleByteRunsLongerThanTheLongest) {
  const std::string a(kLongestRun, 'a');
  struct Case {
    const char* label;
    std::string name;
    UINT codePage;
    std::string shown;
  };
  const Case cases[] = {
      {"a run of 48 bytes", a, 932, a},
      {"a run of 49 bytes", a + "b", 932, a + "\nb"},
      {"a run of 97 bytes", a + a + "b", 932, a + "\n" + a + "\nb"},
      {"a backslash in the second half: the break after it",
       std::string(30, 'a') + "\\" + std::string(18, 'b') + "c", 932,
       std::string(30, 'a') + "\\\n" + std::string(18, 'b') + "c"},
      {"a backslash in the first half: the break at 48 bytes",
       std::string(10, 'a') + "\\" + std::string(40, 'b'), 932,
       std::string(10, 'a') + "\\" + std::string(37, 'b') + "\n" + std::string(3, 'b')},
      {"double-byte text is no run", std::string(40, 'a') + "ソフト" + std::string(40, 'a'), 932,
       std::string(40, 'a') + "ソフト" + std::string(40, 'a')},
      {"a trail byte of the backslash's value is no backslash",
       std::string(30, 'a') + "表" + std::string(30, 'b'), 932, std::string(30, 'a') + "表" + std::string(30, 'b')},
      {"the same bytes in code page 1252 are a run of 62",
       std::string(30, 'a') + "表" + std::string(30, 'b'), 1252,
       std::string(30, 'a') + "表\n" + std::string(30, 'b')},
      {"spaces end a run", std::string(40, 'a') + " " + std::string(40, 'a'), 932,
       std::string(40, 'a') + " " + std::string(40, 'a')},
      {"empty", "", 932, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakLongRuns(c.name, c.codePage), c.shown) << c.label;
}

}  // namespace
