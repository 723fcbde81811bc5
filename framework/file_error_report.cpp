#include "framework/file_error_report.h"

#include "framework/texts.h"  // generated from framework/texts.txt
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
    case FileErrorCause::generic: break;
  }
  return kGenericText;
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
  ::MessageBoxA(hwndOwner, kUnexpectedErrorText, AppTitle(), MB_OK | MB_ICONSTOP);
}
