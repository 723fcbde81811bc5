// Characters as a reader sees them: the breaks that Unicode's own test file gives for the version
// of the framework's table, and the Indic conjuncts that the framework keeps whole beyond them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/text_characters.h"

namespace {

// A text and the UTF-16 offsets where a character ends, as the framework breaks it.
std::vector<std::size_t> CharacterEnds(const std::wstring& text) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < text.size();) {
    at += AfxCharacterUnits(text, at);
    ends.push_back(at);
  }
  return ends;
}

void AppendCodePoint(std::wstring* text, unsigned long c) {
  if (c < 0x10000) {
    text->push_back(static_cast<wchar_t>(c));
  } else {
    text->push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
    text->push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
}

TEST(TextCharacters, BreakWhereUnicodesTestOfTheTablesVersionBreaks) {
  // Each line: code points in hex, with "÷" (UTF-8 C3 B7) where a character ends and "×" (C3 97)
  // where it goes on, then a comment.
  std::ifstream file(TESSALY_GRAPHEME_BREAK_TEST);
  ASSERT_TRUE(file) << "cannot read " << TESSALY_GRAPHEME_BREAK_TEST;
  int cases = 0;
  for (std::string line; std::getline(file, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::wstring text;
    std::vector<std::size_t> ends;
    for (std::string field; fields >> field;) {
      if (field == "\xC3\xB7") {
        if (!text.empty()) ends.push_back(text.size());
      } else if (field != "\xC3\x97") {
        AppendCodePoint(&text, std::stoul(field, nullptr, 16));
      }
    }
    if (text.empty()) continue;
    ++cases;
    EXPECT_EQ(CharacterEnds(text), ends) << line;
  }
  EXPECT_GT(cases, 500) << "the test file was not read whole";
}

TEST(TextCharacters, ConjunctsOfTheScriptsThatWriteThemAreOneCharacter) {
  // Beyond that version's default rules: a consonant, a virama and a consonant of one of the six
  // scripts are one character, whatever combining marks of a non-zero class or joiner lie between.
  struct Case {
    const char* label;
    std::wstring text;
    std::vector<std::size_t> ends;
  };
  const Case cases[] = {
      {"ka, virama, ssa", L"\u0915\u094D\u0937", {3}},
      {"the last consonant of the first Devanagari range, ha", L"\u0939\u094D\u0939", {3}},
      {"a consonant with its nukta letter, yya", L"\u0915\u094D\u095F", {3}},
      {"the last Devanagari consonant, bba", L"\u0915\u094D\u097F", {3}},
      {"the last Malayalam consonant, ttta", L"\u0D15\u0D4D\u0D3A", {3}},
      {"Bengali, Gujarati, Oriya, Telugu", L"\u0995\u09CD\u09B7\u0A95\u0ACD\u0AB7\u0B15\u0B4D\u0B37\u0C15\u0C4D\u0C37",
       {3, 6, 9, 12}},
      {"a nukta mark before the virama", L"\u0915\u093C\u094D\u0937", {4}},
      {"a joiner after the virama", L"\u0915\u094D\u200D\u0937", {4}},
      {"three consonants, two viramas", L"\u0938\u094D\u0924\u094D\u0930", {5}},
      {"the non-joiner ends the conjunct", L"\u0915\u094D\u200C\u0937", {3, 4}},
      {"a vowel sign is no virama", L"\u0915\u093F\u0937", {2, 3}},
      {"a virama after no consonant", L"\u0905\u094D\u0915", {2, 3}},
      {"Tamil writes no such conjunct", L"\u0B95\u0BCD\u0BB7", {2, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterEnds(c.text), c.ends) << c.label;
}

}  // namespace
