// The save, on real files of the disk, with each of its system calls made to fail in turn: what
// is on the disk afterwards, and what the error tells the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/file_replace.h"
#include "winbench.h"

using tessaly::FileErrorCause;
namespace fs = std::filesystem;

namespace {

enum class Call { open, query, write, setLength, flush, creationTime, close, attributes, move, remove };

// The system's calls, but the one named in the fault fails with its code, from its n-th use on,
// failures times in a row.
struct Fault {
  Call call;
  DWORD code = 0;
  int from = 1;         // the use that fails first
  int failures = 1000;  // how many uses fail, from that one: 1 is a holder that lets go at once
};

class FaultyCalls : public CSaveCalls {
public:
  explicit FaultyCalls(std::vector<Fault> faults) : m_faults(std::move(faults)) {}

  std::map<Call, int> uses;
  int pauses = 0;

  HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override {
    // Only the opens that create or write count: the look at the old file is no fault of the save's.
    if (access == FILE_READ_ATTRIBUTES) return CSaveCalls::OpenFile(path, access, share, disposition, flags);
    if (Trips(Call::open)) return INVALID_HANDLE_VALUE;
    HANDLE file = CSaveCalls::OpenFile(path, access, share, disposition, flags);
    m_writing.insert(file);
    return file;
  }
  BOOL QueryInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) override {
    return !Trips(Call::query) && CSaveCalls::QueryInformation(file, info);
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
    return !Trips(Call::attributes) && CSaveCalls::SetAttributes(path, attributes);
  }
  BOOL MoveReplacing(const std::wstring& from, const std::wstring& to) override {
    return !Trips(Call::move) && CSaveCalls::MoveReplacing(from, to);
  }
  BOOL DeleteFileAt(const std::wstring& path) override {
    return !Trips(Call::remove) && CSaveCalls::DeleteFileAt(path);
  }
  void Pause(DWORD) override { ++pauses; }  // the tries come at once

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
  DWORD m_code = 0;
  std::set<HANDLE> m_writing;  // the handles of the opens that count
};

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew(70000, 'n');  // longer than the old, and than one chunk of reserve

std::vector<std::wstring> NamesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

// What a save ended with.
struct Outcome {
  bool raised = false;
  FileErrorCause cause = FileErrorCause::generic;
  long osError = 0;
  std::string fileName, leftover;
  bool kept = false;
  bool inPlace = false;
};

// A save of kNew over out, the whole way as the blend run goes.
Outcome Save(CSaveCalls& calls, const fs::path& out) {
  Outcome outcome;
  try {
    CFileSave save(calls);
    save.Begin(out.wstring(), out.string());
    outcome.inPlace = save.InPlace();
    save.Reserve(kNew.size());
    save.Write(kNew.data(), 30000);
    save.Write(kNew.data() + 30000, DWORD(kNew.size() - 30000));
    save.Commit();
  } catch (const CFileException& e) {
    outcome.raised = true;
    outcome.cause = e.cause();
    outcome.osError = e.osError();
    outcome.fileName = e.fileName();
    outcome.leftover = e.leftover();
    outcome.kept = e.outputKept();
  }
  return outcome;
}

bool IsTemporaryName(const std::wstring& name) {
  return name.size() == 21 && name.compare(0, 9, L"~tessaly-") == 0 && name.compare(17, 4, L".tmp") == 0;
}

enum class Ends { newInPlace, oldKept, leftover };

struct Case {
  const char* label;
  std::vector<Fault> faults;
  bool existing;  // an old out.bmp is there
  Ends ends;
  FileErrorCause cause;
  DWORD code;
  bool kept;      // the report says that the old file is kept
  int moves;      // tries of the rename
};

TEST(FileSave, EachFailingCallEndsInAStateTheErrorTells) {
  const DWORD denied = ERROR_ACCESS_DENIED, sharing = ERROR_SHARING_VIOLATION, full = ERROR_DISK_FULL;
  const auto New = Ends::newInPlace;
  const auto Old = Ends::oldKept;
  const FileErrorCause none = FileErrorCause::generic;
  const Case cases[] = {
      {"nothing fails", {}, true, New, none, 0, false, 1},
      {"no old file", {}, false, New, none, 0, false, 1},
      {"the new file cannot be made: full", {{Call::open, full}}, true, Old, FileErrorCause::diskFull, full, false, 0},
      {"the new file cannot be made: no folder", {{Call::open, ERROR_PATH_NOT_FOUND}}, false, Old,
       FileErrorCause::badPath, ERROR_PATH_NOT_FOUND, false, 0},
      {"full at the second write", {{Call::write, full, 2}}, true, Old, FileErrorCause::diskFull, full, false, 0},
      {"full at the first write, no old file", {{Call::write, full}}, false, Old, FileErrorCause::diskFull, full,
       false, 0},
      {"the creation time refused", {{Call::creationTime, denied}}, true, Old, FileErrorCause::accessDenied, denied,
       false, 0},
      {"the flush fails", {{Call::flush, ERROR_IO_DEVICE}}, true, Old, FileErrorCause::hardIO, ERROR_IO_DEVICE, false,
       0},
      {"the close fails", {{Call::close, ERROR_IO_DEVICE, 1, 1}}, true, Old, FileErrorCause::hardIO,
       ERROR_IO_DEVICE, false, 0},
      {"the attributes refused", {{Call::attributes, denied}}, true, Old, FileErrorCause::accessDenied, denied, true, 0},
      {"held for good at the rename", {{Call::move, sharing}}, true, Old, FileErrorCause::sharingViolation, sharing,
       true, CFileSave::kTries},
      {"denied for good at the rename", {{Call::move, denied}}, true, Old, FileErrorCause::accessDenied, denied, true,
       CFileSave::kTries},
      {"held for a moment at the rename", {{Call::move, sharing, 1, 1}}, true, New, none, 0, false, 2},
      {"held for nearly a second", {{Call::move, denied, 1, CFileSave::kTries - 1}}, true, New, none, 0, false,
       CFileSave::kTries},
      {"a rename refused for good is not tried again", {{Call::move, ERROR_NOT_SAME_DEVICE}}, true, Old,
       FileErrorCause::badPath, ERROR_NOT_SAME_DEVICE, true, 1},
      {"the rename refused, no old file", {{Call::move, denied}}, false, Old, FileErrorCause::accessDenied, denied,
       false, CFileSave::kTries},
      {"the rename and the delete held", {{Call::move, sharing}, {Call::remove, sharing}}, true, Ends::leftover,
       FileErrorCause::sharingViolation, sharing, true, CFileSave::kTries},
      {"the delete held for a moment", {{Call::write, full, 2}, {Call::remove, sharing, 1, 1}}, true, Old,
       FileErrorCause::diskFull, full, false, 0},
      {"a write fails and the delete is refused", {{Call::write, ERROR_IO_DEVICE}, {Call::remove, denied}}, false,
       Ends::leftover, FileErrorCause::hardIO, ERROR_IO_DEVICE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path dir = winbench::FreshWorkDir(L"save");
    const fs::path out = dir / L"出力.bmp";
    if (c.existing) winbench::WriteFileBytes(out, kOld);
    FaultyCalls calls(c.faults);
    const Outcome o = Save(calls, out);

    EXPECT_FALSE(o.inPlace);
    EXPECT_EQ(calls.uses[Call::move], c.moves);
    const std::vector<std::wstring> names = NamesIn(dir);
    if (c.ends == Ends::newInPlace) {
      EXPECT_FALSE(o.raised);
      EXPECT_EQ(winbench::ReadFileBytes(out), kNew);
      EXPECT_EQ(names, std::vector<std::wstring>{L"出力.bmp"});
      continue;
    }
    ASSERT_TRUE(o.raised);
    EXPECT_EQ(o.cause, c.cause);
    EXPECT_EQ(o.osError, long(c.code));
    EXPECT_EQ(o.fileName, out.string()) << "the report names the output";
    EXPECT_EQ(o.kept, c.kept);
    if (c.existing) {
      EXPECT_EQ(winbench::ReadFileBytes(out), kOld);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
    std::vector<std::wstring> beside = names;
    std::erase(beside, out.filename().wstring());
    if (c.ends == Ends::oldKept) {
      EXPECT_TRUE(beside.empty());
      EXPECT_EQ(o.leftover, "");
    } else {
      ASSERT_EQ(beside.size(), 1u);
      EXPECT_TRUE(IsTemporaryName(beside[0])) << winbench::Utf8(beside[0]);
      EXPECT_EQ(o.leftover, (dir / beside[0]).string()) << "the report names what is left";
      EXPECT_EQ(calls.uses[Call::remove], CFileSave::kTries);
    }
  }
}

TEST(FileSave, TheNewFileTakesTheOldOnesAttributesAndCreationTime) {
  const fs::path dir = winbench::FreshWorkDir(L"save-attributes");
  const fs::path out = dir / L"out.bmp";
  winbench::WriteFileBytes(out, kOld);
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  ASSERT_TRUE(::SetFileAttributesW(out.c_str(), attributes));
  WIN32_FILE_ATTRIBUTE_DATA before;
  ASSERT_TRUE(::GetFileAttributesExW(out.c_str(), GetFileExInfoStandard, &before));

  // Wine takes a creation time without keeping it (Linux has no call to set one): the time handed
  // to the system is what is checked.
  struct : CSaveCalls {
    FILETIME given = {};
    BOOL SetCreationTime(HANDLE file, const FILETIME& created) override {
      given = created;
      return CSaveCalls::SetCreationTime(file, created);
    }
  } calls;
  const Outcome o = Save(calls, out);
  ASSERT_FALSE(o.raised);
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(::GetFileAttributesExW(out.c_str(), GetFileExInfoStandard, &after));
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  EXPECT_EQ(after.dwFileAttributes & kept, before.dwFileAttributes & kept);
  EXPECT_EQ(::CompareFileTime(&calls.given, &before.ftCreationTime), 0);
  ::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(winbench::ReadFileBytes(out), kNew);
}

// A second name of the output, made beside it; FALSE where the file system has none.
bool LinkTo(const fs::path& out, const fs::path& link) {
  return ::CreateHardLinkW(link.c_str(), out.c_str(), nullptr) != FALSE;
}

TEST(FileSave, AFileWithASecondNameIsWrittenInPlaceAndAFullDiskLeavesItWhole) {
  const fs::path dir = winbench::FreshWorkDir(L"save-in-place");
  const fs::path out = dir / L"out.bmp", other = dir / L"other.bmp";
  winbench::WriteFileBytes(out, kOld);
  ASSERT_TRUE(LinkTo(out, other));

  // The full disk while the room is made (its second chunk), before any old byte is written: the
  // old bytes, at the old length.
  FaultyCalls full({{Call::write, ERROR_DISK_FULL, 2}});
  const Outcome refused = Save(full, out);
  EXPECT_TRUE(refused.inPlace);
  ASSERT_TRUE(refused.raised);
  EXPECT_EQ(refused.cause, FileErrorCause::diskFull);
  EXPECT_EQ(winbench::ReadFileBytes(out), kOld) << "the old length, the old bytes";

  const Outcome o = Save(CSaveCalls::System(), out);
  EXPECT_TRUE(o.inPlace);
  ASSERT_FALSE(o.raised);
  EXPECT_EQ(winbench::ReadFileBytes(out), kNew);
  EXPECT_EQ(winbench::ReadFileBytes(other), kNew) << "the other name sees the new content";
  EXPECT_EQ(winbench::LinksOf(out), 2u);
  EXPECT_EQ(NamesIn(dir), (std::vector<std::wstring>{L"other.bmp", L"out.bmp"}));

  // A shorter content in place leaves no old byte after it.
  winbench::WriteFileBytes(dir / L"long.bmp", std::vector<std::uint8_t>(100000, 'x'));
  fs::remove(out);
  fs::rename(dir / L"long.bmp", out);
  fs::remove(other);
  ASSERT_TRUE(LinkTo(out, other));
  ASSERT_FALSE(Save(CSaveCalls::System(), out).raised);
  EXPECT_EQ(winbench::ReadFileBytes(other), kNew);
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
  winbench::WriteFileBytes(mask, kOld);
  winbench::WriteFileBytes(other, kOld);
  ASSERT_TRUE(LinkTo(mask, linked));
  const std::wstring upper = dir.wstring() + L"\\M170.DAT";
  const std::wstring roundabout = dir.wstring() + L"\\sub\\..\\m170.dat";
  EXPECT_TRUE(AfxIsSameFile(upper, mask.wstring())) << "case";
  EXPECT_TRUE(AfxIsSameFile(roundabout, mask.wstring())) << "a folder and back";
  EXPECT_TRUE(AfxIsSameFile(linked.wstring(), mask.wstring())) << "a second name";
  EXPECT_TRUE(AfxIsSameFile((dir / L"m130.dat").wstring(), dir.wstring() + L"\\M130.dat")) << "a file not there yet";
  EXPECT_FALSE(AfxIsSameFile(other.wstring(), mask.wstring()));
  EXPECT_FALSE(AfxIsSameFile((dir / L"m130.dat").wstring(), mask.wstring()));
}
