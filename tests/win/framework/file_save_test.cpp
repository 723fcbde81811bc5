// The save, on real files of the disk, with each of its system calls made to fail in turn and what
// the output is (a link, a reparse point, a place it resolves to) told through the same seam: what
// is on the disk afterwards, and what the report says of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "framework/ansi_path.h"
#include "framework/file_error_report.h"
#include "framework/file_replace.h"
#include "winbench.h"

using tessaly::FileErrorCause;
namespace fs = std::filesystem;
using winbench::kOldContent;
using winbench::NamesIn;

namespace {

enum class Call { create, openOutput, query, write, setLength, flush, creationTime, close, attributes, security, move, remove };

// The system's calls, but the one named in the fault fails with its code, from its n-th use on,
// failures times in a row.
struct Fault {
  Call call;
  DWORD code = 0;
  int from = 1;         // the use that fails first
  int failures = 1000;  // how many uses fail, from that one: 1 is a holder that lets go at once
};

// What the system says the output is, beyond what the disk of the bench can show.
struct Looks {
  DWORD attributes = 0;  // added to the output's own
  DWORD tag = 0;         // its reparse tag
  std::map<std::wstring, std::wstring> resolved;  // a path and what it resolves to
};

class FaultyCalls : public CSaveCalls {
public:
  explicit FaultyCalls(std::vector<Fault> faults = {}, Looks looks = {})
      : m_faults(std::move(faults)), m_looks(std::move(looks)) {}

  std::map<Call, int> uses;
  int pauses = 0;
  std::wstring created;         // the path of the last new file's open
  DWORD givenAttributes = 0;    // to the new file
  int writesBeforeSecurity = -1;

  HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override {
    // The look at the old file is no fault of the save's.
    if (access == FILE_READ_ATTRIBUTES) return CSaveCalls::OpenFile(path, access, share, disposition, flags);
    const Call call = disposition == CREATE_NEW ? Call::create : Call::openOutput;
    if (call == Call::create) created = path;
    if (Trips(call)) return INVALID_HANDLE_VALUE;
    HANDLE file = CSaveCalls::OpenFile(path, access, share, disposition, flags);
    m_writing.insert(file);
    return file;
  }
  BOOL QueryInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) override {
    if (Trips(Call::query) || !CSaveCalls::QueryInformation(file, info)) return FALSE;
    info->dwFileAttributes |= m_looks.attributes;
    return TRUE;
  }
  std::wstring ResolvedPath(const std::wstring& path) override {
    const auto found = m_looks.resolved.find(path);
    return found != m_looks.resolved.end() ? found->second : CSaveCalls::ResolvedPath(path);
  }
  BOOL FindEntry(const std::wstring& path, WIN32_FIND_DATAW* found) override {
    if (!CSaveCalls::FindEntry(path, found)) return FALSE;
    found->dwFileAttributes |= m_looks.attributes;
    if (m_looks.tag != 0) found->dwReserved0 = m_looks.tag;
    return TRUE;
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    return !Trips(Call::write) && CSaveCalls::WriteBytes(file, data, count, written);
  }
  BOOL SetLength(HANDLE file, ULONGLONG length) override {
    return !Trips(Call::setLength) && CSaveCalls::SetLength(file, length);
  }
  BOOL FlushBytes(HANDLE file) override { return !Trips(Call::flush) && CSaveCalls::FlushBytes(file); }
  BOOL SetCreationTime(HANDLE file, const FILETIME& created) override {
    return !Trips(Call::creationTime) && CSaveCalls::SetCreationTime(file, created);
  }
  BOOL CloseFile(HANDLE file) override {
    // A close that fails still closes, as CloseHandle's failures do not keep the handle.
    if (m_writing.erase(file) != 0 && Trips(Call::close)) {
      CSaveCalls::CloseFile(file);
      ::SetLastError(m_code);
      return FALSE;
    }
    return CSaveCalls::CloseFile(file);
  }
  BOOL SetAttributes(const std::wstring& path, DWORD attributes) override {
    givenAttributes = attributes;
    return !Trips(Call::attributes) && CSaveCalls::SetAttributes(path, attributes);
  }
  BOOL SameAccessRules(const std::wstring& from, const std::wstring& to) override {
    writesBeforeSecurity = uses[Call::write];
    return !Trips(Call::security) && CSaveCalls::SameAccessRules(from, to);
  }
  BOOL MoveReplacing(const std::wstring& from, const std::wstring& to) override {
    return !Trips(Call::move) && CSaveCalls::MoveReplacing(from, to);
  }
  BOOL DeleteFileAt(const std::wstring& path) override {
    return !Trips(Call::remove) && CSaveCalls::DeleteFileAt(path);
  }
  void Pause(DWORD milliseconds) override {  // the tries come at once
    EXPECT_EQ(milliseconds, CFileSave::kPauseMs);
    ++pauses;
  }

private:
  bool Trips(Call call) {
    const int use = ++uses[call];
    for (const Fault& f : m_faults) {
      if (f.call == call && use >= f.from && use < f.from + f.failures) {
        m_code = f.code;
        ::SetLastError(f.code);
        return true;
      }
    }
    return false;
  }

  std::vector<Fault> m_faults;
  Looks m_looks;
  DWORD m_code = 0;
  std::set<HANDLE> m_writing;  // the handles of the opens that count
};

const std::vector<std::uint8_t> kNew(70000, 'n');  // longer than the old, and than one chunk of reserve
const DWORD kFirstWrite = 30000;

// A path as the program holds it, in the ANSI code page.
std::string Held(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return AfxAnsiPath(wide.c_str(), wide.size()).text;
}

// What a save ended with.
struct Outcome {
  bool raised = false;
  CFileException error{FileErrorCause::generic, 0, std::string()};
  bool inPlace = false;
};

// A save of kNew over out, the whole way as the blend run goes.
Outcome Save(CSaveCalls& calls, const fs::path& out) {
  Outcome outcome;
  try {
    CFileSave save(calls);
    save.Begin(out.wstring(), Held(out));
    outcome.inPlace = save.InPlace();
    save.Reserve(kNew.size());
    save.Write(kNew.data(), kFirstWrite);
    save.Write(kNew.data() + kFirstWrite, DWORD(kNew.size() - kFirstWrite));
    save.Commit();
  } catch (const CFileException& e) {
    outcome.raised = true;
    outcome.error = e;
  }
  return outcome;
}

bool IsTemporaryName(const std::wstring& name) {
  return name.size() == 21 && name.compare(0, 9, L"~tessaly-") == 0 && name.compare(17, 4, L".tmp") == 0;
}

// The identity of the file at path: the same after a save in place, another after a rename.
ULONGLONG FileIndexOf(const fs::path& path) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  if (file != INVALID_HANDLE_VALUE) {
    ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
  }
  return (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// What the user reads, line breaks aside (a long name is broken into lines): the cause's sentence
// naming the output, then what the save left, each in the report's own words.
std::wstring CauseSentence(FileErrorCause cause, const std::wstring& name) {
  switch (cause) {
    case FileErrorCause::diskFull: return name + L" の書き込み中にディスクがいっぱいになりました。";
    case FileErrorCause::accessDenied: return name + L" へのアクセスが拒否されました。";
    case FileErrorCause::sharingViolation: return name + L" は使用中のため、アクセスできません（共有違反）。";
    case FileErrorCause::hardIO: return name + L" へのアクセス中にハードウェアの入出力エラーが発生しました。";
    case FileErrorCause::badPath: return name + L" のパスの全部または一部が正しくありません。";
    default: return L"(a cause this test does not expect)";
  }
}
std::wstring KeptSentence(const std::wstring& name) { return name + L" は元のまま残っています。"; }
std::wstring DamagedSentence(const std::wstring& name) {
  return name + L" は書き換えの途中でエラーになったため、壊れているおそれがあります。";
}
std::wstring LeftoverSentence(const std::wstring& name) {
  return L"作業用の一時ファイル " + name + L" を削除できませんでした。このファイルは削除してかまいません。";
}

std::wstring ReportOf(const tessaly::FileError& error) {
  std::wstring text = AfxFileErrorText(error);
  std::erase(text, L'\n');
  return text;
}

// The output before the save: none, a plain file, one with a second name beside it (other.bmp),
// or one marked read-only.
enum class Output { none, plain, linked, readOnly };
// The output after it: the new content, the old kept, no file, or in place and stopped after the
// first old byte (the file then as long as the reserve made it, kNew's length, or the length given).
enum class Ends { saved, kept, absent, damaged };

struct Case {
  const char* label;
  std::vector<Fault> faults;
  Output output;
  bool inPlace;     // the output itself was opened for writing
  Ends ends;
  FileErrorCause cause;
  DWORD code;
  bool leftover;    // the new file stays beside the output, named by the report
  int moves;        // tries of the rename
  int pauses;       // between the tries of any call
  std::size_t damagedLength = 70000;
};

TEST(FileSave, EachFailingCallEndsInAStateTheReportTells) {
  const DWORD denied = ERROR_ACCESS_DENIED, sharing = ERROR_SHARING_VIOLATION, full = ERROR_DISK_FULL,
              device = ERROR_IO_DEVICE;
  const int again = CFileSave::kTries - 1;  // the pauses of a call tried to the end
  const auto None = Output::none, Plain = Output::plain, Linked = Output::linked;
  const auto New = Ends::saved, Kept = Ends::kept, Absent = Ends::absent, Damaged = Ends::damaged;
  const FileErrorCause none = FileErrorCause::generic, fullDisk = FileErrorCause::diskFull,
                       refused = FileErrorCause::accessDenied, held = FileErrorCause::sharingViolation,
                       io = FileErrorCause::hardIO;
  const Case cases[] = {
      {"nothing fails", {}, Plain, false, New, none, 0, false, 1, 0},
      {"no old file", {}, None, false, New, none, 0, false, 1, 0},
      {"nothing fails, in place", {}, Linked, true, New, none, 0, false, 0, 0},
      {"read-only, refused by its attribute", {}, Output::readOnly, false, Kept, refused, denied, false, 0, 0},
      // Beside the output.
      {"the new file cannot be made: full", {{Call::create, full}}, Plain, false, Kept, fullDisk, full, false, 0, 0},
      {"the new file cannot be made: no folder", {{Call::create, ERROR_PATH_NOT_FOUND}}, None, false, Absent,
       FileErrorCause::badPath, ERROR_PATH_NOT_FOUND, false, 0, 0},
      {"full at the second write", {{Call::write, full, 2}}, Plain, false, Kept, fullDisk, full, false, 0, 0},
      {"full at the first write, no old file", {{Call::write, full}}, None, false, Absent, fullDisk, full, false, 0, 0},
      {"the creation time refused", {{Call::creationTime, denied}}, Plain, false, Kept, refused, denied, false, 0, 0},
      {"the flush fails", {{Call::flush, device}}, Plain, false, Kept, io, device, false, 0, 0},
      {"the close fails", {{Call::close, device, 1, 1}}, Plain, false, Kept, io, device, false, 0, 0},
      {"the attributes refused", {{Call::attributes, denied}}, Plain, false, Kept, refused, denied, false, 0, 0},
      {"held for good at the rename", {{Call::move, sharing}}, Plain, false, Kept, held, sharing, false,
       CFileSave::kTries, again},
      {"denied for good at the rename", {{Call::move, denied}}, Plain, false, Kept, refused, denied, false,
       CFileSave::kTries, again},
      {"held for a moment at the rename", {{Call::move, sharing, 1, 1}}, Plain, false, New, none, 0, false, 2, 1},
      {"held for nearly a second", {{Call::move, denied, 1, again}}, Plain, false, New, none, 0, false,
       CFileSave::kTries, again},
      {"a rename refused for good is not tried again", {{Call::move, ERROR_NOT_SAME_DEVICE}}, Plain, false, Kept,
       FileErrorCause::badPath, ERROR_NOT_SAME_DEVICE, false, 1, 0},
      {"the rename refused, no old file", {{Call::move, denied}}, None, false, Absent, refused, denied, false,
       CFileSave::kTries, again},
      {"the rename and the delete held", {{Call::move, sharing}, {Call::remove, sharing}}, Plain, false, Kept, held,
       sharing, true, CFileSave::kTries, 2 * again},
      {"the delete held for a moment", {{Call::write, full, 2}, {Call::remove, sharing, 1, 1}}, Plain, false, Kept,
       fullDisk, full, false, 0, 1},
      {"a write fails and the delete is refused", {{Call::write, device}, {Call::remove, denied}}, None, false,
       Absent, io, device, true, 0, again},
      // Where the new file cannot be beside the output: in place.
      {"a folder that takes no new file", {{Call::create, denied}}, Plain, true, New, none, 0, false, 0, 0},
      {"a folder that takes no new file, no old file", {{Call::create, denied}}, None, false, Absent, refused, denied,
       false, 0, 0},
      {"the new file would not have the old one's access rules", {{Call::security, denied}}, Plain, true, New, none, 0, false, 0, 0},
      {"nor its access rules, nor can it be deleted", {{Call::security, denied}, {Call::remove, denied}},
       Plain, false, Kept, refused, denied, true, 0, 2 * again},
      // In place.
      {"in place, held for a moment at the open", {{Call::openOutput, sharing, 1, 2}}, Linked, true, New, none, 0,
       false, 0, 2},
      {"in place, held for good at the open", {{Call::openOutput, sharing}}, Linked, true, Kept, held, sharing, false,
       0, again},
      {"in place, full while the room is made", {{Call::write, full, 2}}, Linked, true, Kept, fullDisk, full, false,
       0, 0},
      {"in place, full and the room not taken back", {{Call::write, full, 2}, {Call::setLength, device}}, Linked,
       true, Damaged, fullDisk, full, false, 0, 0, 3 + 65536},
      {"in place, a write fails after the first old byte", {{Call::write, device, 4}}, Linked, true, Damaged, io,
       device, false, 0, 0},
      {"in place, the end cannot be set", {{Call::setLength, device}}, Linked, true, Damaged, io, device, false, 0, 0},
      {"in place, the flush fails after the writes", {{Call::flush, device}}, Linked, true, Damaged, io, device, false,
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path dir = winbench::FreshWorkDir(L"save");
    const fs::path out = dir / L"出力.bmp", other = dir / L"other.bmp";
    std::vector<std::wstring> namesBefore;
    if (c.output != Output::none) {
      winbench::WriteFileBytes(out, kOldContent);
      namesBefore.push_back(out.filename().wstring());
    }
    if (c.output == Output::linked) {
      ASSERT_TRUE(::CreateHardLinkW(other.c_str(), out.c_str(), nullptr));
      namesBefore.push_back(other.filename().wstring());
    }
    if (c.output == Output::readOnly) {
      ASSERT_TRUE(::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    std::sort(namesBefore.begin(), namesBefore.end());
    FaultyCalls calls(c.faults);
    const Outcome o = Save(calls, out);
    ::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(calls.uses[Call::openOutput] > 0, c.inPlace);
    EXPECT_EQ(calls.uses[Call::move], c.moves);
    EXPECT_EQ(calls.pauses, c.pauses);
    std::vector<std::wstring> beside = NamesIn(dir);
    for (const std::wstring& name : namesBefore) std::erase(beside, name);
    std::erase(beside, out.filename().wstring());
    if (c.ends == Ends::saved) {
      EXPECT_FALSE(o.raised) << winbench::Utf8(AfxFileErrorText(o.error));
      EXPECT_EQ(winbench::ReadFileBytes(out), kNew);
      if (c.output == Output::linked) {
        EXPECT_EQ(winbench::ReadFileBytes(other), kNew);
      }
      EXPECT_TRUE(beside.empty());
      continue;
    }
    ASSERT_TRUE(o.raised);
    EXPECT_EQ(o.error.cause(), c.cause);
    EXPECT_EQ(o.error.osError(), long(c.code));
    std::wstring report = CauseSentence(c.cause, out.wstring());
    if (c.ends == Ends::kept) {
      EXPECT_EQ(winbench::ReadFileBytes(out), kOldContent);
      report += KeptSentence(out.wstring());
    } else if (c.ends == Ends::absent) {
      EXPECT_FALSE(fs::exists(out));
    } else {
      const std::vector<std::uint8_t> left = winbench::ReadFileBytes(out);
      EXPECT_EQ(left.size(), c.damagedLength) << "the reserve kept, or the new content at its length";
      report += DamagedSentence(out.wstring());
    }
    if (c.output == Output::linked) {
      EXPECT_EQ(winbench::ReadFileBytes(other), winbench::ReadFileBytes(out));
    }
    if (c.leftover) {
      ASSERT_EQ(beside.size(), 1u);
      EXPECT_TRUE(IsTemporaryName(beside[0])) << winbench::Utf8(beside[0]);
      report += LeftoverSentence((dir / beside[0]).wstring());
    } else {
      EXPECT_TRUE(beside.empty());
    }
    EXPECT_EQ(ReportOf(o.error), report);
  }
}

// What the output is decides the way of writing: a rename would replace a link by a plain file
// and cut a second name off the new content; everything else goes beside, where a failure keeps
// the old file whole. Each row is saved twice: failing at its second write, then whole.
TEST(FileSave, OnlyALinkIsWrittenInPlace) {
  struct Row {
    const char* label;
    Looks looks;  // the output's folder and the output are $DIR and $OUT in resolved
    bool linked;  // a real second name
    bool inPlace;
  };
  const DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
  const std::wstring dirMark = L"$DIR", outMark = L"$OUT";
  const Row rows[] = {
      {"a symbolic link", {reparse, IO_REPARSE_TAG_SYMLINK, {}}, false, true},
      {"a mount point", {reparse, IO_REPARSE_TAG_MOUNT_POINT, {}}, false, true},
      {"a second name", {}, true, true},
      {"a link of the Unix side", {0, 0, {{outMark, L"$DIR\\target.bmp"}}}, false, true},
      {"a link of the Unix side to another folder", {0, 0, {{outMark, L"$DIR\\sub\\out.bmp"}}}, false, true},
      {"a cloud file", {reparse, IO_REPARSE_TAG_CLOUD_6, {}}, false, false},
      {"a deduplicated file", {reparse, IO_REPARSE_TAG_DEDUP, {}}, false, false},
      {"a plain file through a junction in its folder",
       {0, 0, {{outMark, L"$DIR\\real\\out.bmp"}, {dirMark, L"$DIR\\real"}}}, false, false},
      {"a plain file named by another drive's form of its folder (Z:\\...\\drive_c)",
       {0, 0, {{outMark, L"C:\\pictures\\out.bmp"}}}, false, false},
      {"a plain file", {}, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const fs::path dir = winbench::FreshWorkDir(L"save-route");
    const fs::path out = dir / L"out.bmp", other = dir / L"other.bmp";
    Looks looks = r.looks;
    looks.resolved.clear();
    for (auto [path, resolved] : r.looks.resolved) {
      if (resolved.compare(0, 4, dirMark) == 0) resolved = dir.wstring() + resolved.substr(4);
      looks.resolved[path == dirMark ? dir.wstring() : out.wstring()] = resolved;
    }
    winbench::WriteFileBytes(out, kOldContent);
    if (r.linked) {
      ASSERT_TRUE(::CreateHardLinkW(other.c_str(), out.c_str(), nullptr));
    }
    const std::vector<std::wstring> names = NamesIn(dir);
    const ULONGLONG identity = FileIndexOf(out);

    FaultyCalls failing({{Call::write, ERROR_IO_DEVICE, r.inPlace ? 4 : 2}}, looks);  // past the reserve's two
    const Outcome stopped = Save(failing, out);
    ASSERT_TRUE(stopped.raised);
    EXPECT_EQ(stopped.inPlace, r.inPlace);
    const std::wstring cause = CauseSentence(FileErrorCause::hardIO, out.wstring());
    if (r.inPlace) {
      EXPECT_EQ(ReportOf(stopped.error), cause + DamagedSentence(out.wstring()));
    } else {
      EXPECT_EQ(ReportOf(stopped.error), cause + KeptSentence(out.wstring()));
      EXPECT_EQ(winbench::ReadFileBytes(out), kOldContent);
    }
    EXPECT_EQ(NamesIn(dir), names);

    FaultyCalls calls({}, looks);
    const Outcome o = Save(calls, out);
    ASSERT_FALSE(o.raised) << winbench::Utf8(AfxFileErrorText(o.error));
    EXPECT_EQ(winbench::ReadFileBytes(out), kNew);
    EXPECT_EQ(FileIndexOf(out) == identity, r.inPlace) << "the same file in place, a new one by the rename";
    EXPECT_EQ(NamesIn(dir), names);
  }
}

TEST(FileSave, TheNewFileKeepsTheOldOnesAttributesAndCreationTimeAndIsMarkedForBackup) {
  const fs::path dir = winbench::FreshWorkDir(L"save-attributes");
  const fs::path out = dir / L"out.bmp";
  winbench::WriteFileBytes(out, kOldContent);
  // Archive cleared, as a backup leaves it.
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  ASSERT_TRUE(::SetFileAttributesW(out.c_str(), attributes));
  const DWORD before = ::GetFileAttributesW(out.c_str());

  // Wine keeps no not-indexed mark, and takes a creation time without keeping it (Linux has no
  // call to set one), reporting the last write's: the seam reports the old file as it would be on
  // Windows, with a creation time unlike the last write, and what is handed to the system is checked.
  const FILETIME created = {0x12345678, 0x01B00000};
  struct : FaultyCalls {
    FILETIME reported = {}, given = {};
    BOOL QueryInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) override {
      if (!FaultyCalls::QueryInformation(file, info)) return FALSE;
      info->ftCreationTime = reported;
      info->dwFileAttributes = (info->dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE) | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      return TRUE;
    }
    BOOL SetCreationTime(HANDLE file, const FILETIME& time) override {
      given = time;
      return FaultyCalls::SetCreationTime(file, time);
    }
  } calls;
  calls.reported = created;
  const Outcome o = Save(calls, out);
  ASSERT_FALSE(o.raised);
  EXPECT_EQ(::CompareFileTime(&calls.given, &created), 0);
  EXPECT_EQ(calls.givenAttributes, attributes | FILE_ATTRIBUTE_ARCHIVE);
  const DWORD after = ::GetFileAttributesW(out.c_str());
  EXPECT_EQ(after & CFileSave::kKeptAttributes, before & CFileSave::kKeptAttributes);
  EXPECT_NE(after & FILE_ATTRIBUTE_ARCHIVE, 0u) << "marked for backup";
  ::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(winbench::ReadFileBytes(out), kNew);
}

TEST(FileSave, ANewFileWithoutTheOldOnesAccessRulesIsDroppedBeforeAnyWriteForTheOutputItself) {
  // Wine keeps no file security of its own (it maps a DACL onto the Unix mode), and both files here
  // have the DACL that the folder gives: the comparison is what the seam sees and answers.
  const fs::path dir = winbench::FreshWorkDir(L"save-security");
  const fs::path out = dir / L"out.bmp";
  winbench::WriteFileBytes(out, kOldContent);
  struct : FaultyCalls {
    std::wstring from, to;
    BOOL SameAccessRules(const std::wstring& f, const std::wstring& t) override {
      from = f, to = t;
      return FaultyCalls::SameAccessRules(f, t);
    }
  } same;
  ASSERT_FALSE(Save(same, out).raised);
  EXPECT_EQ(same.from, out.wstring());
  EXPECT_EQ(same.to, same.created) << "the new file's";
  EXPECT_EQ(same.writesBeforeSecurity, 0) << "before anything is written";
  EXPECT_EQ(same.uses[Call::move], 1) << "then renamed";

  const ULONGLONG identity = FileIndexOf(out);
  FaultyCalls other({{Call::security, ERROR_SUCCESS}});
  const Outcome o = Save(other, out);
  ASSERT_FALSE(o.raised);
  EXPECT_TRUE(o.inPlace);
  EXPECT_EQ(FileIndexOf(out), identity) << "the old file, with its own rules";
  EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"out.bmp"}) << "the new file deleted";
  EXPECT_EQ(other.writesBeforeSecurity, 0);

  // A new output takes the folder's rules, as any new file there.
  FaultyCalls fresh;
  ASSERT_FALSE(Save(fresh, dir / L"new.bmp").raised);
  EXPECT_EQ(fresh.writesBeforeSecurity, -1);
}

// Another failure than the save's own (an input's read error, no memory left) ends the save
// through Abandon, which says what is on the disk as a failure of the save's own would.
TEST(FileSave, AnotherFailureDuringTheSaveEndsInAStateTheReportTells) {
  struct Row {
    const char* label;
    bool linked;
    bool written;  // the first write done
    std::vector<Fault> faults;
    bool kept, damaged, leftover;
  };
  const Row rows[] = {
      {"beside, after a write", false, true, {}, true, false, false},
      {"beside, the new file held", false, true, {{Call::remove, ERROR_SHARING_VIOLATION}}, true, false, true},
      {"in place, before the first old byte", true, false, {}, true, false, false},
      {"in place, after it", true, true, {}, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const fs::path dir = winbench::FreshWorkDir(L"save-abandoned");
    const fs::path out = dir / L"out.bmp", other = dir / L"other.bmp";
    winbench::WriteFileBytes(out, kOldContent);
    if (r.linked) {
      ASSERT_TRUE(::CreateHardLinkW(other.c_str(), out.c_str(), nullptr));
    }
    const std::vector<std::wstring> names = NamesIn(dir);
    FaultyCalls calls(r.faults);
    tessaly::SaveRemains remains;
    {
      CFileSave save(calls);
      save.Begin(out.wstring(), Held(out));
      ASSERT_EQ(save.InPlace(), r.linked);
      save.Reserve(kNew.size());
      try {
        if (r.written) save.Write(kNew.data(), kFirstWrite);
        throw std::bad_alloc();
      } catch (const std::bad_alloc&) {
        remains = save.Abandon();
      }
      const tessaly::SaveRemains again = save.Abandon();
      EXPECT_EQ(again.outputKept, remains.outputKept) << "the same, said again";
      EXPECT_EQ(again.leftover, remains.leftover);
    }
    EXPECT_EQ(remains.outputKept, r.kept);
    EXPECT_EQ(remains.outputDamaged, r.damaged);
    if (r.kept) {
      EXPECT_EQ(winbench::ReadFileBytes(out), kOldContent);
    }
    std::vector<std::wstring> beside = NamesIn(dir);
    for (const std::wstring& name : names) std::erase(beside, name);
    ASSERT_EQ(beside.size(), r.leftover ? 1u : 0u);

    // As the blend run reports it: the input's cause and name, then what the save left of the output.
    tessaly::FileError error(FileErrorCause::hardIO, ERROR_IO_DEVICE, "C:\\in.bmp");
    error.tell(remains);
    std::wstring report = CauseSentence(FileErrorCause::hardIO, L"C:\\in.bmp");
    if (r.kept) report += KeptSentence(out.wstring());
    if (r.damaged) report += DamagedSentence(out.wstring());
    if (r.leftover) report += LeftoverSentence((dir / beside[0]).wstring());
    EXPECT_EQ(ReportOf(error), report);
  }
}

TEST(FileSave, ANewFileInALongFolderIsMadeByItsLongFormAndNamedWithout) {
  // The folder long enough that the new file's path passes MAX_PATH; its rename and delete refused.
  const fs::path top = winbench::FreshWorkDir(L"save-long");
  const std::size_t room = 250 - std::min<std::size_t>(top.wstring().size(), 200);
  const fs::path dir = top / std::wstring(room, L'd');
  fs::create_directories(dir);
  const fs::path out = dir / L"out.bmp";
  ASSERT_GE((dir / L"~tessaly-00000000.tmp").wstring().size(), std::size_t(MAX_PATH));
  FaultyCalls calls({{Call::move, ERROR_NOT_SAME_DEVICE}, {Call::remove, ERROR_ACCESS_DENIED}});
  const Outcome o = Save(calls, out);
  ASSERT_TRUE(o.raised);
  EXPECT_EQ(calls.created.compare(0, 4, L"\\\\?\\"), 0) << winbench::Utf8(calls.created);
  std::vector<std::wstring> names = NamesIn(dir);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(o.error.leftover(), Held(dir / names[0])) << "named as the user reads it";
  fs::remove_all(top);
}

TEST(FileSave, LongFormsKeepShortPathsAndTheDeviceNamespace) {
  const std::wstring at259 = L"C:\\" + std::wstring(256, L'a');
  const std::wstring at260 = L"C:\\" + std::wstring(257, L'a');
  const std::wstring share = L"\\\\server\\share\\" + std::wstring(250, L'a');
  EXPECT_EQ(AfxLongPathForm(at259), at259);
  EXPECT_EQ(AfxLongPathForm(at260), L"\\\\?\\" + at260);
  EXPECT_EQ(AfxLongPathForm(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'a'));
  const std::wstring device = L"\\\\.\\C:\\" + std::wstring(260, L'a');
  EXPECT_EQ(AfxLongPathForm(device), device) << "never \\\\?\\UNC\\.\\C:";
  const std::wstring extended = L"\\\\?\\C:\\" + std::wstring(260, L'a');
  EXPECT_EQ(AfxLongPathForm(extended), extended);
}

}  // namespace

TEST(SameFile, OneFileIsKnownUnderEveryNameThatReachesIt) {
  const fs::path dir = winbench::FreshWorkDir(L"same-file");
  const fs::path mask = dir / L"m170.dat", other = dir / L"m150.dat", linked = dir / L"copy.bmp";
  winbench::WriteFileBytes(mask, kOldContent);
  winbench::WriteFileBytes(other, kOldContent);
  ASSERT_TRUE(::CreateHardLinkW(linked.c_str(), mask.c_str(), nullptr));
  const std::wstring upper = dir.wstring() + L"\\M170.DAT";
  const std::wstring roundabout = dir.wstring() + L"\\sub\\..\\m170.dat";
  EXPECT_TRUE(AfxIsSameFile(upper, mask.wstring())) << "case";
  EXPECT_TRUE(AfxIsSameFile(roundabout, mask.wstring())) << "a folder and back";
  EXPECT_TRUE(AfxIsSameFile(linked.wstring(), mask.wstring())) << "a second name";
  EXPECT_TRUE(AfxIsSameFile((dir / L"m130.dat").wstring(), dir.wstring() + L"\\M130.dat")) << "a file not there yet";
  EXPECT_FALSE(AfxIsSameFile(other.wstring(), mask.wstring()));
  EXPECT_FALSE(AfxIsSameFile((dir / L"m130.dat").wstring(), mask.wstring()));

  // A file not there yet, in a folder spelt by its short name or by another drive's form of it.
  const fs::path deep = dir / L"a folder with a long name";
  fs::create_directories(deep);
  wchar_t shortName[MAX_PATH];
  const DWORD length = ::GetShortPathNameW(deep.c_str(), shortName, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_NE(std::wstring(shortName, length), deep.wstring()) << "the file system gives no short names";
  EXPECT_TRUE(AfxIsSameFile(std::wstring(shortName, length) + L"\\m130.dat", (deep / L"M130.DAT").wstring()));
  // Under Wine, drive C: is a folder of the prefix, which drive Z: reaches too.
  wchar_t prefix[MAX_PATH];
  const DWORD prefixLength = ::GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  if (prefixLength == 0 || prefixLength >= MAX_PATH) GTEST_SKIP() << "not under Wine: no Z: form of drive C:";
  const fs::path onC = L"C:\\same-file";
  fs::remove_all(onC);
  fs::create_directories(onC);
  const std::wstring byZ = winbench::WindowsPath(std::wstring(prefix, prefixLength)) + L"\\drive_c\\same-file\\m130.dat";
  EXPECT_TRUE(AfxIsSameFile(byZ, (onC / L"m130.dat").wstring())) << winbench::Utf8(byZ);
  EXPECT_FALSE(AfxIsSameFile(byZ, (onC / L"m150.dat").wstring()));
  fs::remove_all(onC);
}
