#include "framework/file_replace.h"

#include <vector>

#include "framework/ansi_path.h"

using tessaly::FileErrorCause;

namespace {

// Which refusals are a holder that may let go in a moment: a sharing violation always; access
// denied too at a rename or a delete, where it is what a file being deleted or a scanner's
// handle without FILE_SHARE_DELETE answers.
enum class Held { sharing, sharingOrAccess };

// Calls attempt until it succeeds, fails for another reason than a file held by someone else, or
// has been tried CFileSave::kTries times; the last error is the last attempt's.
template <typename Attempt>
BOOL Retried(CSaveCalls& calls, Held held, Attempt attempt) {
  for (int tried = 1;; ++tried) {
    if (attempt()) return TRUE;
    const DWORD code = ::GetLastError();
    const bool holder =
        code == ERROR_SHARING_VIOLATION || (code == ERROR_ACCESS_DENIED && held == Held::sharingOrAccess);
    if (!holder || tried == CFileSave::kTries) {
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

// The folder of a full path, with its backslash where it is a drive's root (C:\).
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos) return std::wstring();
  const bool root = slash > 0 && path[slash - 1] == L':' && path.find_last_of(L'\\', slash - 1) == std::wstring::npos;
  return path.substr(0, root ? slash + 1 : slash);
}

std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

std::wstring Upper(std::wstring text) {
  if (!text.empty()) ::CharUpperBuffW(&text[0], DWORD(text.size()));
  return text;
}

std::wstring WithoutEndSlash(std::wstring path) {
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// The reparse tags of a link, which a rename would replace by a plain file.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// The DACL of a security descriptor as its bytes, empty where it has none.
std::vector<BYTE> DaclBytes(std::vector<BYTE>& descriptor) {
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted) || !present || dacl == nullptr)
    return std::vector<BYTE>();
  const BYTE* bytes = reinterpret_cast<const BYTE*>(dacl);
  return std::vector<BYTE>(bytes, bytes + dacl->AclSize);
}

// The owner and DACL of the file at path; empty where they cannot be read.
std::vector<BYTE> SecurityOf(const std::wstring& path) {
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  ::GetFileSecurityW(path.c_str(), wanted, nullptr, 0, &needed);
  if (needed == 0) return std::vector<BYTE>();
  std::vector<BYTE> descriptor(needed);
  if (!::GetFileSecurityW(path.c_str(), wanted, descriptor.data(), needed, &needed)) return std::vector<BYTE>();
  return descriptor;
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
  if (length == 0 || length >= kLongestWidePath) return Upper(path);
  full.resize(length);
  std::wstring longNames(kLongestWidePath, L'\0');
  length = ::GetLongPathNameW(full.c_str(), &longNames[0], kLongestWidePath);
  if (length > 0 && length < kLongestWidePath) full.assign(longNames.c_str(), length);
  return Upper(full);
}

// The folder as the system resolves it (a drive by its own letter, a junction followed, long
// names) and the name, upper-cased: the same for every spelling of one place, also where the file
// is not there yet (where GetLongPathNameW gives up).
std::wstring ResolvedForm(const std::wstring& path) {
  const std::wstring full = ComparableForm(path);
  const std::wstring folder = CSaveCalls::System().ResolvedPath(AfxLongPathForm(FolderOf(full)));
  if (folder.empty()) return full;
  return Upper(WithoutEndSlash(folder)) + L"\\" + NameOf(full);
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
  if (ComparableForm(a) == ComparableForm(b) || ResolvedForm(a) == ResolvedForm(b)) return true;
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

std::wstring CSaveCalls::ResolvedPath(const std::wstring& path) {
  // Looked up, not imported: Windows XP has no such call.
  using FinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  const auto finalPath = reinterpret_cast<FinalPath>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (finalPath == nullptr) return std::wstring();
  // For its attributes only, and as a folder too (backup semantics).
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring resolved(kLongestWidePath, L'\0');
  const DWORD length = finalPath(file, &resolved[0], kLongestWidePath, 0);
  ::CloseHandle(file);
  if (length == 0 || length >= kLongestWidePath) return std::wstring();
  resolved.resize(length);
  return ShownForm(resolved);
}

BOOL CSaveCalls::FindEntry(const std::wstring& path, WIN32_FIND_DATAW* found) {
  HANDLE search = ::FindFirstFileW(path.c_str(), found);
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  ::FindClose(search);
  return TRUE;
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

BOOL CSaveCalls::SameAccessRules(const std::wstring& from, const std::wstring& to) {
  std::vector<BYTE> old = SecurityOf(from), made = SecurityOf(to);
  if (old.empty() || made.empty()) return FALSE;
  const std::vector<BYTE> rules = DaclBytes(old);
  return !rules.empty() && DaclBytes(made) == rules;  // no DACL is access for everyone: never taken for the same
}

BOOL CSaveCalls::MoveReplacing(const std::wstring& from, const std::wstring& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL CSaveCalls::DeleteFileAt(const std::wstring& path) {
  if (!::DeleteFileW(path.c_str())) return FALSE;
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return TRUE;
  }
  ::SetLastError(ERROR_ACCESS_DENIED);  // still there, or not known to be gone
  return FALSE;
}

void CSaveCalls::Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

// The save.

bool CFileSave::LeadsElsewhere(const std::wstring& path) {
  // A link that the system does not show as a reparse point (Wine's view of a symbolic link of
  // the Unix side): the file resolves to another place than its folder's, or to another name. A
  // junction in the folder leads both there alike. The places are compared only where both are
  // on one drive letter, as a mapped or substituted drive may resolve one to another form of itself.
  std::wstring file = m_calls.ResolvedPath(m_path), folder = m_calls.ResolvedPath(AfxLongPathForm(FolderOf(m_path)));
  if (file.empty() || folder.empty()) return false;
  file = Upper(file), folder = Upper(WithoutEndSlash(folder));
  if (NameOf(file) != NameOf(ComparableForm(path))) return true;
  const bool sameDrive = file.size() > 2 && folder.size() > 1 && file[1] == L':' && file.compare(0, 2, folder, 0, 2) == 0;
  return sameDrive && WithoutEndSlash(FolderOf(file)) != folder;
}

bool CFileSave::RenameBreaks(const std::wstring& path) {
  if (m_old.nNumberOfLinks > 1) return true;
  if ((m_old.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    WIN32_FIND_DATAW found;
    if (m_calls.FindEntry(m_path, &found) && IsLinkTag(found.dwReserved0)) return true;
  }
  return LeadsElsewhere(path);
}

bool CFileSave::CreateBeside(const std::wstring& path) {
  static LONG s_tries = 0;
  const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
  for (;;) {
    const std::wstring candidate =
        AfxLongPathForm(AfxTemporaryNameBeside(path, seed + DWORD(::InterlockedIncrement(&s_tries))));
    m_file = m_calls.OpenFile(candidate, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (m_file != INVALID_HANDLE_VALUE) {
      m_temporaryPath = candidate;
      break;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
    // A folder that takes no new file, while the output that is in it may be written.
    if (code == ERROR_ACCESS_DENIED && m_existed) return false;
    Fail(code);
  }
  // A new file takes the folder's inherited rules, which may let more people read it than the old
  // file's own did.
  if (!m_existed || m_calls.SameAccessRules(m_path, m_temporaryPath)) return true;
  HANDLE file = m_file;
  m_file = INVALID_HANDLE_VALUE;
  m_calls.CloseFile(file);
  if (!Retried(m_calls, Held::sharingOrAccess, [&] { return m_calls.DeleteFileAt(m_temporaryPath); }))
    Fail(::GetLastError());  // Abandon tries again, and names it where it stays
  m_temporaryPath.clear();
  return false;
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
  } else if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // A name that its folder holds though it opens as none: a symbolic link of the Unix side
    // whose file is gone, which a rename would replace by a plain file. Kept, and told as missing.
    WIN32_FIND_DATAW found;
    if (!m_calls.FindEntry(m_path, &found) && ::GetLastError() == ERROR_NO_MORE_FILES) {
      m_existed = true;
      Fail(ERROR_FILE_NOT_FOUND);
    }
  } else {
    Fail(::GetLastError());
  }
  // Windows refuses to write it; Wine run as root would not.
  if (m_existed && (m_old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) Fail(ERROR_ACCESS_DENIED);

  // The one condition of the two ways of writing.
  if (!(m_existed && RenameBreaks(path)) && CreateBeside(path)) return;

  m_inPlace = true;
  if (!Retried(m_calls, Held::sharing, [&] {
        m_file = m_calls.OpenFile(m_path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        return m_file != INVALID_HANDLE_VALUE;
      }))
    Fail(::GetLastError());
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
  m_overwriting = m_inPlace;  // a write that fails may still have changed some of them
  DWORD written = 0;
  if (!m_calls.WriteBytes(m_file, data, count, &written)) Fail(::GetLastError());
  m_written += written;
  if (written < count) Fail(FileErrorCause::diskFull, tessaly::kNoOsError);
}

void CFileSave::Close() {
  if (m_file == INVALID_HANDLE_VALUE) return;
  if (m_inPlace) {
    m_overwriting = true;  // the end moves, over old bytes where the new content is shorter
    if (!m_calls.SetLength(m_file, m_written)) Fail(::GetLastError());
  } else if (m_existed) {
    if (!m_calls.SetCreationTime(m_file, m_old.ftCreationTime)) Fail(::GetLastError());
  }
  if (!m_calls.FlushBytes(m_file)) Fail(::GetLastError());
  HANDLE file = m_file;
  m_file = INVALID_HANDLE_VALUE;
  if (!m_calls.CloseFile(file)) Fail(::GetLastError());
}

void CFileSave::Commit() {
  Close();
  if (!m_inPlace) {
    if (m_existed &&
        !m_calls.SetAttributes(m_temporaryPath, (m_old.dwFileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE))
      Fail(::GetLastError());
    if (!Retried(m_calls, Held::sharingOrAccess, [&] { return m_calls.MoveReplacing(m_temporaryPath, m_path); }))
      Fail(::GetLastError());
  }
  m_committed = true;
}

void CFileSave::Fail(DWORD code) { Fail(CFileException::OsErrorToCause(code), LONG(code)); }

void CFileSave::Fail(FileErrorCause cause, LONG code) {
  CFileException error(cause, code, m_reportName);
  error.tell(Abandon());
  throw error;
}

tessaly::SaveRemains CFileSave::Abandon() noexcept {
  if (m_committed || m_abandoned) return m_remains;
  m_abandoned = true;
  bool takenBack = true;
  if (m_file != INVALID_HANDLE_VALUE) {
    // In place, nothing of the old content overwritten yet: back to its own length.
    if (m_inPlace && m_reserved && !m_overwriting) takenBack = m_calls.SetLength(m_file, m_oldLength) != FALSE;
    m_calls.CloseFile(m_file);
    m_file = INVALID_HANDLE_VALUE;
  }
  // Beside the output, the old file is untouched until the rename, which is done whole or not at all.
  const bool untouched = !m_inPlace || (!m_overwriting && takenBack);
  m_remains.outputKept = m_existed && untouched;
  m_remains.outputDamaged = !untouched;
  try {
    m_remains.output = m_reportName;
  } catch (...) {  // no memory left: the report names the failure's file instead
  }
  if (!m_temporaryPath.empty() &&
      !Retried(m_calls, Held::sharingOrAccess, [&] { return m_calls.DeleteFileAt(m_temporaryPath); })) {
    try {
      m_remains.leftover = ShownName(m_temporaryPath);
    } catch (...) {  // no memory left for the name: the report goes without it
    }
  }
  return m_remains;
}
