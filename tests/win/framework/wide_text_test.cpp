// The program's texts (code page 932) and the names of files (the ANSI code page) in UTF-16, as
// the wide API shows them whatever the system's code page is.
#include <gtest/gtest.h>

#include <string>

#include "framework/ansi_path.h"
#include "framework/wide_text.h"

namespace {

// UTF-8 bytes, as a name is held in code page 65001 (narrow literals are code page 932).
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}
std::wstring Repeat(const std::wstring& text, int times) {
  std::wstring repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(WideText, TextsAreReadInTheirOwnCodePage) {
  EXPECT_EQ(AfxWideText("背景の画像が読み込まれていません"), L"背景の画像が読み込まれていません");
  EXPECT_EQ(AfxWideText("tessaly Version 1.0"), L"tessaly Version 1.0");
  EXPECT_EQ(AfxWideText("Caf\xE9", 1252), L"Caf\u00E9");  // é
  EXPECT_EQ(AfxWideText(nullptr), L"");
  EXPECT_EQ(AfxWideText(""), L"");
}

TEST(WideText, NamingTextFillsInTheNameReadInItsOwnCodePage) {
  struct Case {
    const char* label;
    const char* text;  // code page 932
    std::string name;
    UINT nameCodePage;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"a name of code page 932", "%1 が見つかりません。", "C:\\ソフト\\表.bmp", 932, L"C:\\ソフト\\表.bmp が見つかりません。"},
      {"a name of code page 1252", "%1 が見つかりません。", "C:\\Caf\xE9\\a.bmp", 1252, L"C:\\Café\\a.bmp が見つかりません。"},
      {"the name inside the text", "開いているファイルが多すぎるため、%1 を開けません。", "a.bmp", 932,
       L"開いているファイルが多すぎるため、a.bmp を開けません。"},
      {"only the first %1", "%1 と %1", "a", 932, L"a と %1"},
      {"a text without %1 stays as it is", "予期しないエラーが発生しました。", "a.bmp", 932, L"予期しないエラーが発生しました。"},
      {"an empty name", "%1 が見つかりません。", "", 932, L" が見つかりません。"},
      {"%2 is filled in before the name, which may hold a %2", "%1 の文字（「%2」）", "a%2b", 932,
       L"a%2b の文字（「?」）"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AfxNamingText(c.text, c.name, c.nameCodePage, AfxUnrepresentableMark(c.nameCodePage)), c.shown)
        << c.label;
}

TEST(WideText, TheMarkOfACharacterTheCodePageLacksIsTheOneItsNameShows) {
  // What the conversion of a name leaves where a character has no code, read back.
  for (UINT codePage : {932u, 1252u, static_cast<UINT>(CP_UTF8)}) {
    const AnsiPath path = AfxAnsiPath(L"a\xD800" L"b", 3, codePage);
    EXPECT_EQ(path.fit, AnsiPathFit::unrepresentable) << codePage;
    EXPECT_EQ(AfxWideText(path.text, codePage), std::wstring(L"a") + AfxUnrepresentableMark(codePage) + L"b")
        << codePage;
  }
  EXPECT_STREQ(AfxUnrepresentableMark(CP_UTF8), L"\uFFFD");
}

TEST(WideText, MessageNameBreaksLongRunsBetweenWholeCharactersOfItsCodePage) {
  const std::string a47(47, 'a'), a48(48, 'a');
  const std::wstring wa47(47, L'a'), wa48(48, L'a');
  // Code page 950: 許 is 0xB3 0x5C and 功 is 0xA5 0x5C, a trail byte of the backslash's value.
  const std::string kyoKo = "\xB3\x5C" "\xA5\x5C";
  struct Case {
    const char* label;
    std::string name;
    UINT codePage;
    std::wstring shown;
  };
  const Case cases[] = {
      {"a run of 48 characters", a48, 932, wa48},
      {"a run of 49", a48 + "b", 932, wa48 + L"\nb"},
      {"a run of 97", a48 + a48 + "b", 932, wa48 + L"\n" + wa48 + L"\nb"},
      {"a backslash in the second half: the break after it", std::string(30, 'a') + "\\" + std::string(18, 'b') + "c",
       932, std::wstring(30, L'a') + L"\\\n" + std::wstring(18, L'b') + L"c"},
      {"a backslash in the first half: the break at 48", std::string(10, 'a') + "\\" + std::string(40, 'b'), 932,
       std::wstring(10, L'a') + L"\\" + std::wstring(37, L'b') + L"\n" + std::wstring(3, L'b')},
      {"spaces end a run", std::string(40, 'a') + " " + std::string(40, 'a'), 932,
       std::wstring(40, L'a') + L" " + std::wstring(40, L'a')},
      // UTF-8: characters of 1, 2, 3 and 4 bytes across the break, each kept whole.
      {"UTF-8, 2 bytes: e acute", a47 + Utf8(u8"éé"), CP_UTF8, wa47 + L"é\né"},
      {"UTF-8, 3 bytes: the euro sign", a47 + Utf8(u8"€€"), CP_UTF8, wa47 + L"€\n€"},
      {"UTF-8, 4 bytes: a surrogate pair is one character", a47 + Utf8(u8"\U0001F600b"), CP_UTF8,
       wa47 + L"\U0001F600\nb"},
      {"UTF-8, 3 bytes: kana are no run, the box breaks them",
       Utf8(u8"C:\\a\\b\\c\\") + Repeat(Utf8(u8"あ"), 30) + "\\bg.bmp", CP_UTF8,
       L"C:\\a\\b\\c\\" + Repeat(L"あ", 30) + L"\\bg.bmp"},
      {"UTF-8, 4 bytes: an ideograph beyond the BMP is no run", a47 + Repeat(Utf8(u8"\U0002000B"), 3) + a47, CP_UTF8,
       wa47 + Repeat(L"\U0002000B", 3) + wa47},
      // Double-byte code pages: a trail byte of a backslash's value is neither a backslash nor
      // the start of a run.
      {"code page 932: 表 and ソ", "C:\\" + std::string(30, 'a') + "表ソ" + std::string(40, 'b'), 932,
       L"C:\\" + std::wstring(30, L'a') + L"表ソ" + std::wstring(40, L'b')},
      {"code page 950: 許功", "C:\\" + kyoKo + "\\" + std::string(60, 'a'), 950,
       L"C:\\許功\\" + wa47 + L"\n" + std::wstring(13, L'a')},
      {"the bytes of 表 in code page 1252: a bullet and a backslash",
       "C:\\" + std::string(30, 'a') + "\x95\x5C" + std::string(40, 'b'), 1252,
       L"C:\\" + std::wstring(30, L'a') + L"\u2022\\\n" + std::wstring(40, L'b')},
      {"a single-byte code page: e acute", std::string(49, '\xE9'), 1252, std::wstring(48, L'é') + L"\né"},
      // Half-width kana take one byte each in code page 932, their voiced sound marks one more.
      {"code page 932: a half-width kana and its voiced sound mark", a47 + "ｶﾞb", 932, wa47 + L"ｶﾞ\nb"},
      {"code page 932: a half-width kana and its semi-voiced sound mark", a47 + "ﾊﾟb", 932, wa47 + L"ﾊﾟ\nb"},
      {"empty", "", 932, L""},
      // Where the line breaks after a backslash, and what the next line counts.
      {"a backslash as the 24th of 49 characters: the break at 48", std::string(23, 'a') + "\\" + std::string(25, 'b'),
       932, std::wstring(23, L'a') + L"\\" + std::wstring(24, L'b') + L"\nb"},
      {"after the break at a backslash, the next line counts what it carried",
       std::string(30, 'a') + "\\" + std::string(60, 'b'), 932,
       std::wstring(30, L'a') + L"\\\n" + std::wstring(48, L'b') + L"\n" + std::wstring(12, L'b')},
  };
  for (const Case& c : cases) EXPECT_EQ(AfxMessageName(c.name, c.codePage), c.shown) << c.label;
}

TEST(WideText, MessageNameBreaksOnlyBetweenCharactersAsAReaderSeesThem) {
  // Each character of several code points as the 48th of a run, then one more: the whole of it
  // stays on the first line (decomposed names come from a Mac; the emoji from anywhere).
  struct Case {
    const char* label;
    const char8_t* character;
  };
  const Case cases[] = {
      {"a letter and its combining accent (Mn)", u8"e\u0301"},
      {"a letter and two accents", u8"o\u0308\u0304"},
      {"a consonant and its spacing sign (Mc)", u8"\u0915\u0903"},
      {"a letter in an enclosing circle (Me)", u8"a\u20DD"},
      {"a keycap: a variation selector and an enclosing mark", u8"1\uFE0F\u20E3"},
      {"a heart and its emoji variation selector", u8"\u2764\uFE0F"},
      {"a variation selector beyond the BMP", u8"a\U000E0100"},
      {"a family joined by U+200D", u8"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"a thumb and its skin tone", u8"\U0001F44D\U0001F3FD"},
      {"a thumb and the last skin tone", u8"\U0001F44D\U0001F3FF"},
      {"a flag: two regional indicators", u8"\U0001F1EF\U0001F1F5"},
      {"a flag of tags", u8"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
      {"a Hangul vowel and trailing consonant (jamo)", u8"\u1161\u11A8"},
      {"a Devanagari conjunct: consonant, virama, consonant", u8"\u0915\u094D\u0937"},
      {"a conjunct ending in ha, the last consonant of its range", u8"\u0915\u094D\u0939"},
      {"a conjunct ending in a nukta letter", u8"\u0915\u094D\u095F"},
      {"a Thai consonant and SARA AM, a spacing vowel", u8"\u0E01\u0E33"},
      {"a Lao consonant and SARA AM", u8"\u0E81\u0EB3"},
      {"the Arabic number sign and the digit it goes before", u8"\u0600\u0661"},
      {"a Persian letter and the non-joiner after it", u8"\u06CC\u200C"},
  };
  for (const Case& c : cases) {
    const std::wstring character = AfxWideText(Utf8(c.character), CP_UTF8);
    EXPECT_EQ(AfxMessageName(std::string(47, 'a') + Utf8(c.character) + "b", CP_UTF8),
              std::wstring(47, L'a') + character + L"\nb")
        << c.label;
  }

  struct Run {
    const char* label;
    std::string name;  // UTF-8
    std::wstring shown;
  };
  const std::wstring eAcute = L"e\u0301", flag = L"\U0001F1EF\U0001F1F5";
  const Run runs[] = {
      {"a line holds 48 letters with their accents", Repeat(Utf8(u8"e\u0301"), 49), Repeat(eAcute, 48) + L"\n" + eAcute},
      {"two flags are two characters", std::string(47, 'a') + Repeat(Utf8(u8"\U0001F1EF\U0001F1F5"), 2),
       std::wstring(47, L'a') + flag + L"\n" + flag},
      {"a leading Hangul consonant starts a syllable the box breaks by itself",
       Utf8(u8"\u1100\u1161\u11A8") + std::string(48, 'b'), L"\u1100\u1161\u11A8" + std::wstring(48, L'b')},
      {"precomposed Hangul syllables are no run either", std::string(47, 'a') + Utf8(u8"한글") + std::string(47, 'b'),
       std::wstring(47, L'a') + L"한글" + std::wstring(47, L'b')},
  };
  for (const Run& r : runs) EXPECT_EQ(AfxMessageName(r.name, CP_UTF8), r.shown) << r.label;
}

TEST(WideText, MessageNameTooLongToShowKeepsItsBeginningAndEnd) {
  const std::string name = std::string(kLongestShownName / 2, 'a') + std::string(1000, 'b') +
                           std::string(kLongestShownName / 2, 'c');
  std::wstring shown = AfxMessageName(name, 932);
  std::size_t line = 0;
  for (wchar_t c : shown) {
    line = c == L'\n' ? 0 : line + 1;
    EXPECT_LE(line, kLongestRun);
  }
  std::erase(shown, L'\n');
  EXPECT_EQ(shown, std::wstring(kLongestShownName / 2, L'a') + L"\u2026" + std::wstring(kLongestShownName / 2, L'c'));
}

TEST(WideText, MessageNameIsCutOnlyBetweenCharactersAsAReaderSeesThem) {
  // A character across either cut (the 260th and 261st units of the name, or of its end) is left
  // out whole, the rest of the name kept up to it.
  const std::size_t half = kLongestShownName / 2;
  const std::string middle(1000, 'b');
  struct Case {
    const char* label;
    std::string name;  // UTF-8
    std::wstring shown;  // without the line breaks
  };
  const Case cases[] = {
      {"exactly 520 units: shown whole", std::string(kLongestShownName, 'a'), std::wstring(kLongestShownName, L'a')},
      {"521 units: cut", std::string(half, 'a') + "b" + std::string(half, 'c'),
       std::wstring(half, L'a') + L"\u2026" + std::wstring(half, L'c')},
      {"a surrogate pair across the first cut", std::string(half - 1, 'a') + Utf8(u8"\U0001F600") + middle +
       std::string(half, 'c'), std::wstring(half - 1, L'a') + L"\u2026" + std::wstring(half, L'c')},
      {"a surrogate pair across the second cut", std::string(half, 'a') + middle + Utf8(u8"\U0001F600") +
       std::string(half - 1, 'c'), std::wstring(half, L'a') + L"\u2026" + std::wstring(half - 1, L'c')},
      {"a letter and its accent across the first cut", std::string(half - 1, 'a') + Utf8(u8"e\u0301") + middle +
       std::string(half, 'c'), std::wstring(half - 1, L'a') + L"\u2026" + std::wstring(half, L'c')},
      {"a letter and its accent across the second cut", std::string(half, 'a') + middle + Utf8(u8"e\u0301") +
       std::string(half - 1, 'c'), std::wstring(half, L'a') + L"\u2026" + std::wstring(half - 1, L'c')},
      {"a family across the first cut", std::string(half - 3, 'a') +
       Utf8(u8"\U0001F468\u200D\U0001F469\u200D\U0001F467") + middle + std::string(half, 'c'),
       std::wstring(half - 3, L'a') + L"\u2026" + std::wstring(half, L'c')},
      {"a Hangul syllable and its trailing consonant across the first cut", std::string(half - 1, 'a') +
       Utf8(u8"\uAC00\u11A8") + middle + std::string(half, 'c'),
       std::wstring(half - 1, L'a') + L"\u2026" + std::wstring(half, L'c')},
      {"a flag across the second cut", std::string(half, 'a') + middle + Utf8(u8"\U0001F1EF\U0001F1F5") +
       std::string(half - 3, 'c'), std::wstring(half, L'a') + L"\u2026" + std::wstring(half - 3, L'c')},
      {"a whole pair just before the cut is kept", std::string(half - 2, 'a') + Utf8(u8"\U0001F600") + middle +
       std::string(half, 'c'), std::wstring(half - 2, L'a') + L"\U0001F600\u2026" + std::wstring(half, L'c')},
  };
  for (const Case& c : cases) {
    std::wstring shown = AfxMessageName(c.name, CP_UTF8);
    std::erase(shown, L'\n');
    EXPECT_EQ(shown, c.shown) << c.label;
  }
}

}  // namespace
