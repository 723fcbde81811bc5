// The standard report of a file error: a real message box, read from another thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/ansi_path.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "framework/file_error_report.h"
#include "framework/win_app.h"
#include "winbench.h"

using tessaly::FileErrorCause;

namespace {

TEST(FileErrorReport, ShowsTheCauseAndNameUnderTheAppTitleWithAStopIcon) {
  const winbench::AnsweredBox shown = winbench::AnswerOwnMessageBox([] {
    AfxReportFileError(CFileException(FileErrorCause::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\pictures\\a.bmp"), nullptr);
  });
  EXPECT_EQ(shown.box.caption, L"framework_tests") << "the executable's base name";
  EXPECT_EQ(shown.box.text, L"C:\\pictures\\a.bmp が見つかりません。");
  EXPECT_TRUE(shown.stopIcon);
  EXPECT_EQ(shown.box.buttonIds, std::vector<int>{IDOK});
}

TEST(FileErrorReport, LongNameInTheSystemsCodePageIsShownWholeWithinTheWorkArea) {
  // A long ASCII folder, then characters of the system's code page beyond ASCII: three bytes each
  // in UTF-8, two in code pages 932 and 950, where 表, 許 and 功 end in a backslash's value.
  const UINT acp = ::GetACP();
  if (const char* expected = std::getenv("TESSALY_EXPECT_ACP")) {
    ASSERT_EQ(std::to_string(acp), expected);
  }
  const std::wstring chars = acp == 950 ? L"許功" : acp == 932 || acp == CP_UTF8 ? L"あ表" : L"\u00E9\u00E8";
  std::wstring name = L"C:\\" + std::wstring(200, L'a') + L"\\";
  for (int i = 0; i < 20; ++i) name += chars;
  name += L"\\" + chars + L".bmp";
  const AnsiPath held = AfxAnsiPath(name.c_str(), name.size());
  ASSERT_NE(held.fit, AnsiPathFit::unrepresentable);

  const winbench::AnsweredBox shown = winbench::AnswerOwnMessageBox(
      [&] { AfxReportFileError(CFileException(FileErrorCause::fileNotFound, ERROR_FILE_NOT_FOUND, held.text), nullptr); });
  std::wstring text = shown.box.text;
  EXPECT_EQ(text.find(L'\uFFFD'), std::wstring::npos) << "a character cut apart";
  std::erase(text, L'\n');
  EXPECT_EQ(text, name + L" が見つかりません。");
  EXPECT_TRUE(shown.withinWorkArea);
}

TEST(FileErrorReport, TextsNameTheFileOrTheUnnamedWord) {
  struct Case {
    FileErrorCause cause;
    std::string name;
    std::wstring text;
  };
  // The names are held in the ANSI code page, 932 on the bench. A long one is laid out as in every
  // message that names a file (wide_text_test.cpp).
  const Case cases[] = {
      {FileErrorCause::sharingViolation, "Z:\\b.bmp", L"Z:\\b.bmp は使用中のため、アクセスできません（共有違反）。"},
      {FileErrorCause::diskFull, "Z:\\out.bmp", L"Z:\\out.bmp の書き込み中にディスクがいっぱいになりました。"},
      {FileErrorCause::endOfFile, "Z:\\short.bmp", L"Z:\\short.bmp は途中で切れているか壊れているため、読み込めません。"},
      {FileErrorCause::notAFile, "C:\\COM1.bmp", L"C:\\COM1.bmp は Windows が予約している名前か、ディスク上のファイルではないため、使えません。"},
      {FileErrorCause::hardIO, "", L"ファイルへのアクセス中にハードウェアの入出力エラーが発生しました。"},
      {FileErrorCause::generic, "", L"ファイルへのアクセス中に予期しないエラーが発生しました。"},
      {FileErrorCause::tooManyOpenFiles, "", L"開いているファイルが多すぎるため、ファイルを開けません。"},
      {FileErrorCause::badPath, "C:\\ソフト\\表.bmp", L"C:\\ソフト\\表.bmp のパスの全部または一部が正しくありません。"},
      {FileErrorCause::fileNotFound, "C:\\" + std::string(60, 'a'),
       L"C:\\" + std::wstring(45, L'a') + L"\n" + std::wstring(15, L'a') + L" が見つかりません。"},
  };
  for (const Case& c : cases) EXPECT_EQ(AfxFileErrorText(CFileException(c.cause, 1, c.name)), c.text);
}

TEST(FileErrorReport, AFailedSaveSaysWhatItLeftEachOnALineOfItsOwnAfterTheCause) {
  struct Case {
    tessaly::SaveRemains remains;
    std::wstring text;
  };
  const std::wstring cause = L"Z:\\out.bmp の書き込み中にディスクがいっぱいになりました。";
  const Case cases[] = {
      {{true, false, "Z:\\~tessaly-0000002A.tmp", ""},
       cause + L"\nZ:\\out.bmp は元のまま残っています。\n作業用の一時ファイル Z:\\~tessaly-0000002A.tmp "
               L"を削除できませんでした。このファイルは削除してかまいません。"},
      {{false, true, "", ""}, cause + L"\nZ:\\out.bmp は書き換えの途中でエラーになったため、壊れているおそれがあります。"},
      {{false, false, "", ""}, cause},
  };
  for (const Case& c : cases) {
    CFileException error(FileErrorCause::diskFull, ERROR_DISK_FULL, "Z:\\out.bmp");
    error.tell(c.remains);
    EXPECT_EQ(AfxFileErrorText(error), c.text);
  }
  // Another file's failure that ended the save: the cause names that file, the save's lines the output.
  CFileException input(FileErrorCause::hardIO, ERROR_IO_DEVICE, "Z:\\in.bmp");
  input.tell({true, false, "", "Z:\\out.bmp"});
  EXPECT_EQ(AfxFileErrorText(input),
            L"Z:\\in.bmp へのアクセス中にハードウェアの入出力エラーが発生しました。\nZ:\\out.bmp は元のまま残っています。");
}

TEST(FileDialogFailure, IsReportedWithItsCodeAndToldFromACancel) {
  // A structure of a size the system does not know: the dialog fails without showing.
  CFileDialog dialog(TRUE, "bmp", nullptr, OFN_HIDEREADONLY, "BMP File|*.bmp|");
  dialog.m_ofn.lStructSize = 7;
  INT_PTR result = 0;
  const winbench::AnsweredBox shown = winbench::AnswerOwnMessageBox([&] { result = dialog.DoModal(); });
  EXPECT_EQ(result, CFileDialog::idFailed);
  EXPECT_EQ(shown.box.text, L"予期しないエラーが発生したため、操作を中止しました。（エラー コード: 0x0001）") << "CDERR_STRUCTSIZE";
  EXPECT_EQ(shown.box.caption, L"framework_tests");
  EXPECT_TRUE(shown.stopIcon);
}

}  // namespace
