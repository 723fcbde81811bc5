#include "framework/file_replace.h"

#include <vector>

#include "framework/ansi_path.h"

using tessaly::FileErrorCause;

namespace {

// What a new file takes of the old one's attributes. Read-only is not among them: a read-only
// output is refused before the save begins.
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Calls attempt until it succeeds, fails for another reason than a file held by someone else, or
// has been tried CFileSave::kTries times; the last error is the last attempt's.
template <typename Attempt>
BOOL Retried(CSaveCalls& calls, Attempt attempt) {
  for (int tried = 1;; ++tried) {
    if (attempt()) return TRUE;
    const DWORD code = ::GetLastError();
    if ((code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) || tried == CFileSave::kTries) {
      ::SetLastError(code);
      return FALSE;
    }
    calls.Pause(CFileSave::kPauseMs);
  }
}

// The path without its extended-length prefix.
std::wstring ShownForm(const std::wstring& longForm) {
  if (longForm.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + longForm.substr(8);
  if (longForm.compare(0, 4, L"\\\\?\\") == 0) return longForm.substr(4);
  return longForm;
}

// The path as a user reads it: without the extended-length prefix, in the ANSI code page.
std::string ShownName(const std::wstring& longForm) {
  const std::wstring path = ShownForm(longForm);
  return AfxAnsiPath(path.c_str(), path.size()).text;
}

ULONGLONG LengthOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

}  // namespace

std::wstring AfxLongPathForm(const std::wstring& fullPath) {
  if (fullPath.compare(0, 4, L"\\\\?\\") == 0 || fullPath.compare(0, 4, L"\\\\.\\") == 0) return fullPath;
  if (fullPath.size() < MAX_PATH) return fullPath;
  if (fullPath.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + fullPath.substr(2);
  return L"\\\\?\\" + fullPath;
}

std::wstring AfxTemporaryNameBeside(const std::wstring& path, DWORD n) {
  wchar_t name[32];
  ::wsprintfW(name, L"~tessaly-%08X.tmp", static_cast<unsigned>(n));
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

namespace {

// The full path with the long names of its folders, upper-cased as the file system compares names.
std::wstring ComparableForm(const std::wstring& path) {
  std::wstring full(kLongestWidePath, L'\0');
  DWORD length = ::GetFullPathNameW(path.c_str(), kLongestWidePath, &full[0], nullptr);
  if (length == 0 || length >= kLongestWidePath) return path;
  full.resize(length);
  std::wstring longNames(kLongestWidePath, L'\0');
  length = ::GetLongPathNameW(full.c_str(), &longNames[0], kLongestWidePath);
  if (length > 0 && length < kLongestWidePath) full.assign(longNames.c_str(), length);
  if (!full.empty()) ::CharUpperBuffW(&full[0], DWORD(full.size()));
  return full;
}

bool IdentityOf(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE file = ::CreateFileW(AfxLongPathForm(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL known = ::GetFileInformationByHandle(file, info);
  ::CloseHandle(file);
  return known != FALSE;
}

}  // namespace

bool AfxIsSameFile(const std::wstring& a, const std::wstring& b) {
  if (ComparableForm(a) == ComparableForm(b)) return true;
  BY_HANDLE_FILE_INFORMATION one, other;
  return IdentityOf(a, &one) && IdentityOf(b, &other) && one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// The system calls.

CSaveCalls& CSaveCalls::System() {
  static CSaveCalls calls;
  return calls;
}

HANDLE CSaveCalls::OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

BOOL CSaveCalls::QueryInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return ::GetFileInformationByHandle(file, info);
}

std::wstring CSaveCalls::FinalPathOf(HANDLE file) {
  // Looked up, not imported: Windows XP has no such call.
  using FinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  const auto finalPath = reinterpret_cast<FinalPath>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (finalPath == nullptr) return std::wstring();
  std::wstring path(kLongestWidePath, L'\0');
  const DWORD length = finalPath(file, &path[0], kLongestWidePath, 0);
  if (length == 0 || length >= kLongestWidePath) return std::wstring();
  path.resize(length);
  return ShownForm(path);
}

BOOL CSaveCalls::WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) {
  return ::WriteFile(file, data, count, written, nullptr);
}

BOOL CSaveCalls::SetLength(HANDLE file, ULONGLONG length) {
  return SeekTo(file, length) && ::SetEndOfFile(file);
}

BOOL CSaveCalls::SeekTo(HANDLE file, ULONGLONG position) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(position);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

BOOL CSaveCalls::FlushBytes(HANDLE file) { return ::FlushFileBuffers(file); }

BOOL CSaveCalls::SetCreationTime(HANDLE file, const FILETIME& created) {
  return ::SetFileTime(file, &created, nullptr, nullptr);
}

BOOL CSaveCalls::CloseFile(HANDLE file) { return ::CloseHandle(file); }

BOOL CSaveCalls::SetAttributes(const std::wstring& path, DWORD attributes) {
  return ::SetFileAttributesW(path.c_str(), attributes);
}

BOOL CSaveCalls::CopySecurity(const std::wstring& from, const std::wstring& to) {
  // The owner needs a privilege where it is not the program's user: then the entries alone.
  const SECURITY_INFORMATION owner = OWNER_SECURITY_INFORMATION, dacl = DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  ::GetFileSecurityW(from.c_str(), owner | dacl, nullptr, 0, &needed);
  if (needed == 0) return FALSE;
  std::vector<BYTE> descriptor(needed);
  if (!::GetFileSecurityW(from.c_str(), owner | dacl, descriptor.data(), needed, &needed)) return FALSE;
  return ::SetFileSecurityW(to.c_str(), owner | dacl, descriptor.data()) ||
         ::SetFileSecurityW(to.c_str(), dacl, descriptor.data());
}

BOOL CSaveCalls::MoveReplacing(const std::wstring& from, const std::wstring& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL CSaveCalls::DeleteFileAt(const std::wstring& path) { return ::DeleteFileW(path.c_str()); }

void CSaveCalls::Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

// The save.

bool CFileSave::LeadsElsewhere(const std::wstring& path) {
  // A link that the system does not show as a reparse point (Wine's view of a symbolic link of
  // the Unix side): the name opened resolves to another. Folders are compared only where both
  // are on one drive letter, as a mapped or substituted drive resolves to another form of itself.
  HANDLE file = m_calls.OpenFile(m_path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_EXISTING, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::wstring resolved = m_calls.FinalPathOf(file);
  m_calls.CloseFile(file);
  if (resolved.empty()) return false;
  std::wstring named = ComparableForm(path);
  ::CharUpperBuffW(&resolved[0], DWORD(resolved.size()));
  const size_t namedSlash = named.find_last_of(L'\\'), resolvedSlash = resolved.find_last_of(L'\\');
  if (named.substr(namedSlash + 1) != resolved.substr(resolvedSlash + 1)) return true;
  const bool sameDrive = named.size() > 2 && resolved.size() > 2 && named[1] == L':' && named.compare(0, 2, resolved, 0, 2) == 0;
  return sameDrive && named.substr(0, namedSlash) != resolved.substr(0, resolvedSlash);
}

CFileSave::~CFileSave() { Abandon(); }

void CFileSave::Begin(const std::wstring& path, const std::string& reportName) {
  m_path = AfxLongPathForm(path);
  m_reportName = reportName;

  // What the output is: the link itself where it is one, opened for its attributes only.
  const DWORD anyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE old = m_calls.OpenFile(m_path, FILE_READ_ATTRIBUTES, anyShare, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (old != INVALID_HANDLE_VALUE) {
    const BOOL known = m_calls.QueryInformation(old, &m_old);
    const DWORD code = ::GetLastError();
    m_calls.CloseFile(old);
    if (!known) Fail(code);
    m_existed = true;
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    Fail(::GetLastError());
  }

  // The one condition: a rename would give a second name the old content, or put a plain file
  // where a link was.
  const bool writeInPlace = m_existed && (m_old.nNumberOfLinks > 1 ||
                                          (m_old.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                                          LeadsElsewhere(path));
  if (!writeInPlace) {
    static LONG s_tries = 0;
    const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    for (;;) {
      const std::wstring candidate =
          AfxLongPathForm(AfxTemporaryNameBeside(path, seed + DWORD(::InterlockedIncrement(&s_tries))));
      m_file = m_calls.OpenFile(candidate, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
      if (m_file != INVALID_HANDLE_VALUE) {
        m_temporaryPath = candidate;
        return;
      }
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      // A folder that takes no new file, while the output that is in it may be written.
      if (code == ERROR_ACCESS_DENIED && m_existed) break;
      Fail(code);
    }
  }

  m_inPlace = true;
  m_file = m_calls.OpenFile(m_path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (m_file == INVALID_HANDLE_VALUE) Fail(::GetLastError());
  BY_HANDLE_FILE_INFORMATION target;  // the file a link leads to
  if (!m_calls.QueryInformation(m_file, &target)) Fail(::GetLastError());
  m_oldLength = LengthOf(target);
}

void CFileSave::Reserve(ULONGLONG length) {
  // Beside the output, the writes themselves find a full disk, with the old file untouched.
  if (!m_inPlace || length <= m_oldLength) return;
  // Past the old end, written rather than only set: a file system may take a new end without
  // giving it room (sparse files), and then the full disk would come half-way through the picture.
  if (!m_calls.SeekTo(m_file, m_oldLength)) Fail(::GetLastError());
  m_reserved = true;
  static const BYTE zeros[65536] = {};
  for (ULONGLONG at = m_oldLength; at < length;) {
    const DWORD count = DWORD(length - at < sizeof zeros ? length - at : sizeof zeros);
    DWORD written = 0;
    if (!m_calls.WriteBytes(m_file, zeros, count, &written)) Fail(::GetLastError());
    if (written < count) Fail(FileErrorCause::diskFull, tessaly::kNoOsError);
    at += written;
  }
  if (!m_calls.SeekTo(m_file, 0)) Fail(::GetLastError());
}

void CFileSave::Write(const void* data, DWORD count) {
  DWORD written = 0;
  if (!m_calls.WriteBytes(m_file, data, count, &written)) Fail(::GetLastError());
  m_written += written;
  if (written < count) Fail(FileErrorCause::diskFull, tessaly::kNoOsError);
}

void CFileSave::Close() {
  if (m_file == INVALID_HANDLE_VALUE) return;
  if (m_inPlace) {
    if (!m_calls.SetLength(m_file, m_written)) Fail(::GetLastError());
  } else if (m_existed) {
    if (!m_calls.SetCreationTime(m_file, m_old.ftCreationTime)) Fail(::GetLastError());
  }
  if (!m_calls.FlushBytes(m_file)) Fail(::GetLastError());
  HANDLE file = m_file;
  m_file = INVALID_HANDLE_VALUE;
  if (!m_calls.CloseFile(file)) Fail(::GetLastError());
  m_whole = true;
}

void CFileSave::Commit() {
  Close();
  if (!m_inPlace) {
    if (m_existed) {
      const DWORD attributes = m_old.dwFileAttributes & kKeptAttributes;
      if (!m_calls.SetAttributes(m_temporaryPath, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL))
        Fail(::GetLastError());
      m_calls.CopySecurity(m_path, m_temporaryPath);  // where the system lets the program: else the folder's
    }
    if (!Retried(m_calls, [&] { return m_calls.MoveReplacing(m_temporaryPath, m_path); })) Fail(::GetLastError());
  }
  m_committed = true;
}

void CFileSave::Fail(DWORD code) { Fail(CFileException::OsErrorToCause(code), LONG(code)); }

void CFileSave::Fail(FileErrorCause cause, LONG code) {
  CFileException error(cause, code, m_reportName);
  Abandon();
  if (m_whole && m_existed) error.setOutputKept();
  if (!m_leftover.empty()) error.setLeftover(m_leftover);
  throw error;
}

tessaly::SaveRemains CFileSave::Abandon() noexcept {
  if (m_committed || m_abandoned) return m_remains;
  m_abandoned = true;
  if (m_file != INVALID_HANDLE_VALUE) {
    // In place, nothing of the old content overwritten yet: back to its own length.
    if (m_inPlace && m_reserved && m_written == 0) m_calls.SetLength(m_file, m_oldLength);
    m_calls.CloseFile(m_file);
    m_file = INVALID_HANDLE_VALUE;
  }
  m_remains.outputKept = m_whole && m_existed;
  if (!m_temporaryPath.empty() &&
      !Retried(m_calls, [&] { return m_calls.DeleteFileAt(m_temporaryPath); })) {
    try {
      m_leftover = ShownName(m_temporaryPath);
    } catch (...) {  // no memory left for the name: the report goes without it
    }
  }
  m_remains.leftover = m_leftover;
  return m_remains;
}
