// The POSIX layer's save on real files: what the output is stays what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "faulty_save_calls.h"
#include "files/native_file_layer.h"
#include "test_support.h"

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

class NativeSave : public FolderTest {
protected:
  const Bytes m_old = {'o', 'l', 'd'};
  const Bytes m_new = Bytes(5000, 'n');

  // The new bytes over path, as the blend run writes them.
  void save(const std::string& path) {
    NativeFileLayer files;
    files.requireWritable(path);
    const auto replacement = files.createReplacement(path);
    replacement->reserve(m_new.size());
    replacement->write(m_new.data(), m_new.size());
    replacement->close();
    replacement->putInPlace();
  }
};

// An existing output keeps its whole mode, the sticky and set-id bits included; a new one takes
// what the umask leaves of 0666.
TEST_F(NativeSave, KeepsTheOldFilesModeAndGivesANewOneTheUmasks) {
  struct UmaskFor {
    mode_t before = ::umask(022);
    ~UmaskFor() { ::umask(before); }
  } umaskFor;
  struct ModeCase {
    const char* label;
    int before;  // -1: no output yet
    mode_t after;
  };
  for (const ModeCase& c : {ModeCase{"a new output", -1, 0644}, ModeCase{"640", 0640, 0640},
                            ModeCase{"sticky", 01640, 01640}, ModeCase{"set-user-id", 04750, 04750},
                            ModeCase{"set-group-id", 02600, 02600}}) {
    SCOPED_TRACE(c.label);
    const std::string out = path(std::string(c.label) + ".bmp");
    if (c.before >= 0) {
      writeFile(out, m_old);
      ASSERT_EQ(::chmod(out.c_str(), mode_t(c.before)), 0);
    }
    save(out);
    struct stat st;
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(readFile(out), m_new);
  }
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"640.bmp", "a new output.bmp", "set-group-id.bmp",
                                                       "set-user-id.bmp", "sticky.bmp"}));
}

TEST_F(NativeSave, AHardLinkIsWrittenInPlaceAndBothNamesShowTheNewBytes) {
  writeFile(path("out.bmp"), Bytes(9000, 'x'));  // longer than the new: no old byte left after it
  ASSERT_EQ(::link(path("out.bmp").c_str(), path("other.bmp").c_str()), 0);
  save(path("out.bmp"));
  EXPECT_EQ(readFile(path("out.bmp")), m_new);
  EXPECT_EQ(readFile(path("other.bmp")), m_new);
  struct stat st;
  ASSERT_EQ(::stat(path("out.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"other.bmp", "out.bmp"}));
}

TEST_F(NativeSave, ASymbolicLinkStaysALinkAndItsTargetTakesTheNewBytes) {
  writeFile(path("target.bmp"), m_old);
  ASSERT_EQ(::symlink("target.bmp", path("s.bmp").c_str()), 0);
  save(path("s.bmp"));
  EXPECT_TRUE(fs::is_symlink(path("s.bmp")));
  EXPECT_EQ(readFile(path("target.bmp")), m_new);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"s.bmp", "target.bmp"}));
}

enum class Output { none, plain, hardLink };
// What the disk shows afterwards: the new bytes under the name (no error); the old file as it was,
// perhaps with the layer's own file left beside it; or, in place, the output changed.
enum class Ends { newInPlace, oldKept, leftover, changedInPlace };

struct Case {
  const char* label;
  std::vector<CallFault> faults;
  Output output;
  Ends ends;
  FileErrorCause cause;
  long error;
};

// Each row is one save of 5,000 new bytes over a file of 3 ("old"), in two writes of 3,000 and
// 2,000. Whatever fails, the error tells the disk as it is: kept exactly where the old file is
// there as it was, damaged exactly where it was written into, and the leftover by its name.
TEST_F(NativeSave, EachFailingCallEndsInAStateTheErrorTells) {
  using C = FileErrorCause;
  const auto New = Ends::newInPlace, Old = Ends::oldKept, Left = Ends::leftover, Changed = Ends::changedInPlace;
  const auto None = Output::none, Plain = Output::plain, Linked = Output::hardLink;
  const Case cases[] = {
      {"nothing fails", {}, Plain, New, C::generic, 0},
      {"no old file", {}, None, New, C::generic, 0},
      {"a hard link, nothing fails", {}, Linked, New, C::generic, 0},
      {"the new file cannot be made: full", {{Call::open, ENOSPC}}, Plain, Old, C::diskFull, ENOSPC},
      {"the new file cannot be made: the device", {{Call::open, EIO}}, Plain, Old, C::hardIO, EIO},
      {"the folder takes no new file, no old one", {{Call::open, EACCES}}, None, Old, C::accessDenied, EACCES},
      {"the folder takes no new file: in place", {{Call::open, EACCES, 1, 1}}, Plain, New, C::generic, 0},
      {"the folder takes no new file, nor the old file a write", {{Call::open, EACCES}}, Plain, Old, C::accessDenied,
       EACCES},
      {"the mode refused", {{Call::fchmod, EPERM}}, Plain, Old, C::accessDenied, EPERM},
      {"full at the second write", {{Call::write, ENOSPC, 2}}, Plain, Old, C::diskFull, ENOSPC},
      {"the device fails at a write, no old file", {{Call::write, EIO}}, None, Old, C::hardIO, EIO},
      {"the fsync fails", {{Call::fsync, EIO}}, Plain, Old, C::hardIO, EIO},
      {"the close fails", {{Call::close, EIO}}, Plain, Old, C::hardIO, EIO},
      {"the rename refused", {{Call::rename, EACCES}}, Plain, Old, C::accessDenied, EACCES},
      {"the rename: the output busy", {{Call::rename, EBUSY}}, Plain, Old, C::sharingViolation, EBUSY},
      {"the rename refused, no old file", {{Call::rename, EACCES}}, None, Old, C::accessDenied, EACCES},
      {"the folder's fsync fails after the rename", {{Call::fsync, EIO, 2}}, Plain, New, C::generic, 0},
      {"the rename and the delete refused", {{Call::rename, EIO}, {Call::unlink, EACCES}}, Plain, Left, C::hardIO,
       EIO},
      {"the rename refused, the delete pretended", {{Call::rename, EPERM}, {Call::unlink, 0}}, Plain, Left,
       C::accessDenied, EPERM},
      {"full at a write, the delete refused", {{Call::write, ENOSPC, 2}, {Call::unlink, EBUSY}}, Plain, Left,
       C::diskFull, ENOSPC},
      {"the mode refused, the delete refused", {{Call::fchmod, EPERM}, {Call::unlink, EIO}}, Plain, Left,
       C::accessDenied, EPERM},
      {"a hard link, no room for the new length", {{Call::fallocate, ENOSPC}}, Linked, Old, C::diskFull, ENOSPC},
      {"a hard link on a file system without fallocate", {{Call::fallocate, EOPNOTSUPP}}, Linked, New, C::generic,
       0},
      {"a hard link without fallocate, full at the first write", {{Call::fallocate, EOPNOTSUPP}, {Call::write, ENOSPC}},
       Linked, Old, C::diskFull, ENOSPC},
      {"a hard link, the first write fails: the reserve taken back", {{Call::write, EIO}}, Linked, Old, C::hardIO, EIO},
      {"a hard link, the first write fails and the reserve stays", {{Call::write, EIO}, {Call::ftruncate, EIO}},
       Linked, Changed, C::hardIO, EIO},
      {"a hard link, the second write fails", {{Call::write, EIO, 2}}, Linked, Changed, C::hardIO, EIO},
      {"a hard link, the fsync fails", {{Call::fsync, EIO}}, Linked, Changed, C::hardIO, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = m_folder / std::to_string(&c - cases);
    fs::create_directory(folder);
    const fs::path out = folder / "out.bmp", other = folder / "other.bmp";
    if (c.output != Output::none) writeFile(out, m_old);
    if (c.output == Output::hardLink) {
      ASSERT_EQ(::link(out.c_str(), other.c_str()), 0);
    }

    FaultySaveCalls calls(c.faults);
    bool raised = false;
    try {
      NativeFileLayer files(calls);
      const auto replacement = files.createReplacement(out.string());
      replacement->reserve(m_new.size());
      replacement->write(m_new.data(), 3000);
      replacement->write(m_new.data() + 3000, m_new.size() - 3000);
      replacement->close();
      replacement->putInPlace();
    } catch (const FileError& e) {
      raised = true;
      EXPECT_EQ(e.cause(), c.cause);
      EXPECT_EQ(e.osError(), c.error);
      EXPECT_EQ(e.fileName(), out.string()) << "the error names the output";
      EXPECT_EQ(e.outputKept(), c.output != Output::none && (c.ends == Old || c.ends == Left)) << "kept";
      EXPECT_EQ(e.outputDamaged(), c.ends == Changed) << "damaged";
      std::vector<std::string> beside;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "out.bmp" && name != "other.bmp") beside.push_back(name);
      }
      if (c.ends == Left) {
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_TRUE(isTemporaryName(beside[0])) << beside[0];
        EXPECT_EQ(e.leftover(), (folder / beside[0]).string()) << "the error names what is left";
      } else {
        EXPECT_EQ(beside, std::vector<std::string>{}) << "nothing beside the output";
        EXPECT_EQ(e.leftover(), "");
      }
    }
    EXPECT_EQ(raised, c.ends != New);
    if (c.output == Output::none && c.ends != New) {
      EXPECT_FALSE(fs::exists(out));
    } else if (c.ends == Changed) {
      EXPECT_NE(readFile(out), m_old) << "told damaged, and changed";
    } else {
      EXPECT_EQ(readFile(out), c.ends == New ? m_new : m_old) << "byte for byte";
    }
    if (c.output == Output::hardLink) {
      EXPECT_EQ(readFile(other), readFile(out)) << "the other name";
      EXPECT_EQ(fs::hard_link_count(out), 2u);
    }
    if (c.ends == New) {
      std::vector<std::string> names, expectedNames = {"out.bmp"};
      for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      if (c.output == Output::hardLink) expectedNames.insert(expectedNames.begin(), "other.bmp");
      EXPECT_EQ(names, expectedNames);
    }
  }
}

// The bytes are on the disk before the new file takes the output's name, and the name itself is
// made durable after: a crash leaves the old picture or the whole new one under the name.
TEST_F(NativeSave, TheNewFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  for (const bool callerCloses : {true, false}) {
    SCOPED_TRACE(callerCloses ? "closed by the caller" : "closed by putInPlace");
    writeFile(path("out.bmp"), m_old);
    FaultySaveCalls calls;
    NativeFileLayer files(calls);
    const auto replacement = files.createReplacement(path("out.bmp"));
    replacement->write(m_new.data(), m_new.size());
    if (callerCloses) replacement->close();
    replacement->putInPlace();
    EXPECT_EQ(readFile(path("out.bmp")), m_new);

    ASSERT_GE(calls.order.size(), 2u);
    const std::string temporary = calls.order.front().substr(5);  // "open <name>"
    ASSERT_TRUE(isTemporaryName(temporary)) << temporary;
    const auto at = [&](const std::string& call) {
      return std::find(calls.order.begin(), calls.order.end(), call) - calls.order.begin();
    };
    const auto rename = at("rename " + temporary + " out.bmp");
    const std::string folder = m_folder.filename().string();
    ASSERT_LT(rename, calls.order.size());
    EXPECT_LT(at("fsync " + temporary), rename) << "synced before the rename";
    EXPECT_LT(at("write " + temporary), at("fsync " + temporary));
    EXPECT_LT(at("close " + temporary), rename);
    EXPECT_GT(at("fsync " + folder), rename) << "the folder synced after the rename";
    EXPECT_LT(at("fsync " + folder), calls.order.size());
  }
}

}  // namespace
}  // namespace tessaly::test
