#include "framework/file_error_report.h"

#include "framework/texts.h"  // generated from framework/texts.txt
#include "framework/wide_text.h"
#include "framework/win_app.h"

using tessaly::FileErrorCause;

namespace {

// Each text names the file where "%1" stands.
const char* CauseText(FileErrorCause cause) {
  switch (cause) {
    case FileErrorCause::fileNotFound: return kFileNotFoundText;
    case FileErrorCause::badPath: return kBadPathText;
    case FileErrorCause::tooManyOpenFiles: return kTooManyOpenFilesText;
    case FileErrorCause::accessDenied: return kAccessDeniedText;
    case FileErrorCause::sharingViolation: return kSharingViolationText;
    case FileErrorCause::lockViolation: return kLockViolationText;
    case FileErrorCause::diskFull: return kDiskFullText;
    case FileErrorCause::hardIO: return kHardIOText;
    case FileErrorCause::endOfFile: return kEndOfFileText;
    case FileErrorCause::notAFile: return kNotAFileText;
    case FileErrorCause::generic: break;
  }
  return kGenericText;
}

// The executable's base name, made at start-up.
const wchar_t* AppTitle() noexcept {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->AppTitleW().c_str() : L"";
}

void ShowStop(HWND hwndOwner, const wchar_t* text) noexcept {
  ::MessageBoxW(hwndOwner, text, AppTitle(), MB_OK | MB_ICONSTOP);
}

}  // namespace

std::wstring AfxFileErrorText(const tessaly::FileError& error) {
  std::wstring text = error.fileName().empty()
                          ? AfxNamingText(CauseText(error.cause()), kUnnamedFile, kTextCodePage)
                          : AfxNamingText(CauseText(error.cause()), error.fileName());
  // What a failed save left on the disk, each on a line of its own.
  if (error.outputKept()) text += L"\n" + AfxNamingText(kOutputKeptText, error.outputName());
  if (error.outputDamaged()) text += L"\n" + AfxNamingText(kOutputDamagedText, error.outputName());
  if (!error.leftover().empty()) text += L"\n" + AfxNamingText(kLeftoverText, error.leftover());
  return text;
}

void AfxReportFileError(const tessaly::FileError& error, HWND hwndOwner) noexcept {
  try {
    ShowStop(hwndOwner, AfxFileErrorText(error).c_str());
  } catch (...) {
    ShowStop(hwndOwner, kUnexpectedErrorText_W);
  }
}

void AfxReportUnexpectedError(HWND hwndOwner, DWORD code) noexcept {
  if (code == 0) {
    ShowStop(hwndOwner, kUnexpectedErrorText_W);
    return;
  }
  // The code in Windows' own manner of writing one; the help's page of file errors explains it.
  wchar_t text[sizeof kUnexpectedErrorText_W / sizeof(wchar_t) + 32];
  ::wsprintfW(text, L"%s（エラー コード: 0x%04X）", kUnexpectedErrorText_W,
              static_cast<unsigned>(code));
  ShowStop(hwndOwner, text);
}
