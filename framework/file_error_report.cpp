#include "framework/file_error_report.h"

#include "framework/win_app.h"

using tessaly::FileErrorCause;

namespace {

const char kUnnamedFile[] = "名前のないファイル";

// Each text names the file where "%1" stands.
const char* CauseText(FileErrorCause cause) {
  switch (cause) {
    case FileErrorCause::fileNotFound: return "%1 が見つかりません。";
    case FileErrorCause::badPath: return "%1 のパスの全部または一部が正しくありません。";
    case FileErrorCause::tooManyOpenFiles: return "開いているファイルが多すぎるため、%1 を開けません。";
    case FileErrorCause::accessDenied: return "%1 へのアクセスが拒否されました。";
    case FileErrorCause::sharingViolation: return "%1 は他で使用中のため、アクセスできません (共有違反)。";
    case FileErrorCause::lockViolation: return "%1 はロックされているため、アクセスできません。";
    case FileErrorCause::diskFull: return "%1 の書き込み中にディスクがいっぱいになりました。";
    case FileErrorCause::hardIO: return "%1 のアクセス中にハードウェアの入出力エラーが発生しました。";
    case FileErrorCause::endOfFile: return "%1 の終わりを越えて読み込もうとしました。";
    case FileErrorCause::generic: break;
  }
  return "%1 のアクセス中に予期しないエラーが発生しました。";
}

const char* AppTitle() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_strAppName.c_str() : "";
}

}  // namespace

std::string AfxFileErrorText(const tessaly::FileError& error) {
  std::string text = CauseText(error.cause());
  const std::string name = error.fileName().empty() ? kUnnamedFile : error.fileName();
  text.replace(text.find("%1"), 2, name);
  return text;
}

void AfxReportFileError(const tessaly::FileError& error, HWND hwndOwner) {
  ::MessageBoxA(hwndOwner, AfxFileErrorText(error).c_str(), AppTitle(), MB_OK | MB_ICONSTOP);
}

void AfxReportUnexpectedError(HWND hwndOwner) {
  ::MessageBoxA(hwndOwner, "予期しないエラーが発生したため、操作を中止しました。", AppTitle(),
                MB_OK | MB_ICONSTOP);
}
