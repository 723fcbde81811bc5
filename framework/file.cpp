#include "framework/file.h"

#include "framework/file_replace.h"
#include "framework/wide_text.h"

#include <string>

using tessaly::FileErrorCause;

namespace {
// ERROR_NO_SUCH_DEVICE, which MinGW-w64's headers do not name.
constexpr DWORD kNoSuchDevice = 433;
}  // namespace

FileErrorCause CFileException::OsErrorToCause(DWORD lOsError) {
  switch (lOsError) {
    case ERROR_FILE_NOT_FOUND:
      return FileErrorCause::fileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_DIRECTORY: case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_CANT_RESOLVE_FILENAME:  // a symbolic link that leads back to itself
      return FileErrorCause::badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileErrorCause::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: case ERROR_INVALID_ACCESS:
    // What a rename onto the output answers where the name cannot be replaced (a folder of that
    // name), and a new file that its folder has no room for (the full root folder of a FAT drive).
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: case ERROR_CANNOT_MAKE:
      return FileErrorCause::accessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE:  // another program has the file mapped into its memory
    case ERROR_DELETE_PENDING:
      return FileErrorCause::sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return FileErrorCause::lockViolation;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
      return FileErrorCause::diskFull;
    case ERROR_HANDLE_EOF:
      return FileErrorCause::endOfFile;
    case kNoSuchDevice:  // Wine's answer for a socket or a terminal of the Unix side
      return FileErrorCause::notAFile;
    case ERROR_NOT_READY: case ERROR_CRC: case ERROR_SEEK: case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT: case ERROR_READ_FAULT: case ERROR_GEN_FAILURE: case ERROR_IO_DEVICE:
    // A network drive or a stick that went away.
    case ERROR_DEV_NOT_EXIST: case ERROR_NETNAME_DELETED: case ERROR_UNEXP_NET_ERR: case ERROR_DEVICE_REMOVED:
      return FileErrorCause::hardIO;
    default:
      return FileErrorCause::generic;
  }
}

void CFileException::ThrowOsError(DWORD lOsError, const std::string& fileName) {
  throw CFileException(OsErrorToCause(lOsError), static_cast<LONG>(lOsError), fileName);
}

namespace {

CFileException NotAFile(const std::string& fileName) {
  return CFileException(FileErrorCause::notAFile, tessaly::kNoOsError, fileName);
}

bool IsDeviceStem(std::wstring stem) {
  for (wchar_t& c : stem) c = (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
  static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* name : kNames)
    if (stem == name) return true;
  // COM1-COM9 and LPT1-LPT9, and the superscript digits that Windows counts as 1, 2 and 3.
  const bool port = stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0);
  const wchar_t digit = port ? stem[3] : L'0';
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// The last part of a path: after its last separator, or after the drive of a path that has none.
std::wstring LastComponent(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) return path.substr(separator + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(2);
  return path;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  const size_t length = std::char_traits<wchar_t>::length(prefix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i] >= L'a' && text[i] <= L'z' ? wchar_t(text[i] - L'a' + L'A') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool CFile::IsDeviceName(const char* lpszFileName) {
  // Read in UTF-16, so that no trail byte of a double-byte character is taken for a separator.
  // Windows reads a device's name up to the first dot or colon, without the spaces before it.
  std::wstring stem = LastComponent(AfxWideText(lpszFileName, CP_ACP));
  stem = stem.substr(0, stem.find_first_of(L".:"));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  return IsDeviceStem(stem);
}

bool CFile::IsNoFileName(const char* lpszFileName) {
  if (IsDeviceName(lpszFileName)) return true;
  const std::wstring path = AfxWideText(lpszFileName, CP_ACP);
  // The device namespace, and the object manager's names that Win32 passes through.
  if (StartsWith(path, L"\\\\.\\") || StartsWith(path, L"\\??\\") || StartsWith(path, L"\\\\?\\GLOBALROOT"))
    return true;
  // A stream of a file (a.bmp:x): a colon after the drive.
  return LastComponent(path).find(L':') != std::wstring::npos;
}

CFile::CFile(const char* lpszFileName, UINT nOpenFlags) {
  CFileException error(FileErrorCause::generic, 0, std::string());
  if (!Open(lpszFileName, nOpenFlags, &error)) throw error;
}

CFile::~CFile() { Abort(); }

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
  Abort();
  // A device is never opened: a serial port would hold the program until data comes.
  if (IsNoFileName(lpszFileName)) {
    if (pError != nullptr) *pError = NotAFile(lpszFileName);
    return FALSE;
  }
  const DWORD access = (nOpenFlags & modeWrite) != 0 ? GENERIC_WRITE : GENERIC_READ;
  const DWORD share = (nOpenFlags & shareExclusive) != 0 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // An exclusive open fails against any handle at all, also a virus scanner's or the search
  // indexer's that lets everything through and goes again at once: a sharing violation is tried
  // again as the save's rename is, and counts only once the file stays held.
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD code = ERROR_SUCCESS;
  for (int tried = 1;; ++tried) {
    handle = ::CreateFileA(lpszFileName, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
    code = ::GetLastError();
    if (code != ERROR_SHARING_VIOLATION || tried == CFileSave::kTries) break;
    ::Sleep(CFileSave::kPauseMs);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const FileErrorCause cause = CFileException::OsErrorToCause(code);
    if (pError != nullptr)
      *pError = cause == FileErrorCause::notAFile ? NotAFile(lpszFileName) : CFileException(cause, LONG(code), lpszFileName);
    return FALSE;
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    if (pError != nullptr) *pError = NotAFile(lpszFileName);
    return FALSE;
  }
  m_hFile = handle;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  DWORD delivered = 0;
  if (!::ReadFile(m_hFile, lpBuf, nCount, &delivered, nullptr)) CFileException::ThrowOsError(::GetLastError());
  return delivered;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(m_hFile, &length)) CFileException::ThrowOsError(::GetLastError());
  return static_cast<ULONGLONG>(length.QuadPart);
}

void CFile::Close() {
  if (!IsOpen()) return;
  HANDLE handle = m_hFile;
  m_hFile = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(handle)) CFileException::ThrowOsError(::GetLastError());
}

void CFile::Abort() {
  if (!IsOpen()) return;
  ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}
