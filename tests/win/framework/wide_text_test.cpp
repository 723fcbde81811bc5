// The program's texts (code page 932) and the names of files (the ANSI code page) in UTF-16, as
// the wide API shows them whatever the system's code page is.
#include <gtest/gtest.h>

#include <string>

#include "framework/wide_text.h"

namespace {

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
  };
  for (const Case& c : cases) EXPECT_EQ(AfxNamingText(c.text, c.name, c.nameCodePage), c.shown) << c.label;
}

}  // namespace
