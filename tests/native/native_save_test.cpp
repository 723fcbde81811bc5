// The POSIX layer's save on real files: what the output is stays what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(NativeSave, KeepsTheOldFilesMode) {
  writeFile(path("out.bmp"), m_old);
  ASSERT_EQ(::chmod(path("out.bmp").c_str(), 0640), 0);
  save(path("out.bmp"));
  struct stat st;
  ASSERT_EQ(::stat(path("out.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(readFile(path("out.bmp")), m_new);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"out.bmp"});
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

enum class Call { open, write, fsync, fchmod, fallocate, ftruncate, close, rename, unlink };

// The system's calls, but the one named in the fault fails with its errno from its n-th use on,
// failures times in a row.
struct Fault {
  Call call;
  int error;
  int from = 1;  // the use that fails first
  int failures = 1000;
};

// The real calls on the real disk, with faults, and the order of the calls, each with the name of
// the file it works on.
class FaultyCalls : public SaveCalls {
public:
  explicit FaultyCalls(std::vector<Fault> faults = {}) : m_faults(std::move(faults)) {}

  std::vector<std::string> order;  // "fsync out.bmp", "rename .tessaly-….tmp out.bmp", ...
  std::map<Call, int> uses;

  int open(const char* path, int flags, mode_t mode) override {
    if (trips(Call::open, "open", fs::path(path).filename().string())) return -1;
    const int fd = SaveCalls::open(path, flags, mode);
    if (fd >= 0) m_names[fd] = fs::path(path).filename().string();
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t count) override {
    return trips(Call::write, "write", m_names[fd]) ? -1 : SaveCalls::write(fd, data, count);
  }
  int fsync(int fd) override { return trips(Call::fsync, "fsync", m_names[fd]) ? -1 : SaveCalls::fsync(fd); }
  int fchmod(int fd, mode_t mode) override {
    return trips(Call::fchmod, "fchmod", m_names[fd]) ? -1 : SaveCalls::fchmod(fd, mode);
  }
  int fallocate(int fd, off_t offset, off_t length) override {
    return trips(Call::fallocate, "fallocate", m_names[fd]) ? m_error : SaveCalls::fallocate(fd, offset, length);
  }
  int ftruncate(int fd, off_t length) override {
    return trips(Call::ftruncate, "ftruncate", m_names[fd]) ? -1 : SaveCalls::ftruncate(fd, length);
  }
  // A close that fails still closes, as close(2) does.
  int close(int fd) override {
    const bool fails = trips(Call::close, "close", m_names[fd]);
    SaveCalls::close(fd);
    if (!fails) return 0;
    errno = m_error;
    return -1;
  }
  int rename(const char* from, const char* to) override {
    const std::string names = fs::path(from).filename().string() + " " + fs::path(to).filename().string();
    return trips(Call::rename, "rename", names) ? -1 : SaveCalls::rename(from, to);
  }
  int unlink(const char* path) override {
    return trips(Call::unlink, "unlink", fs::path(path).filename().string()) ? -1 : SaveCalls::unlink(path);
  }

private:
  bool trips(Call call, const char* verb, const std::string& name) {
    order.push_back(std::string(verb) + " " + name);
    const int use = ++uses[call];
    for (const Fault& f : m_faults) {
      if (f.call == call && use >= f.from && use < f.from + f.failures) {
        m_error = f.error;
        errno = f.error;
        return true;
      }
    }
    return false;
  }

  std::vector<Fault> m_faults;
  int m_error = 0;
  std::map<int, std::string> m_names;  // descriptor → file name, for the order
};

bool isTemporaryName(const std::string& name) {
  return name.rfind(".tessaly-", 0) == 0 && name.size() > 13 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

enum class Output { none, plain, hardLink };
// In place, a failure after the writes leaves what was written: the new bytes, told as a failure.
enum class Ends { newInPlace, oldKept, leftover, writtenInPlace };

struct Case {
  const char* label;
  std::vector<Fault> faults;
  Output output;
  Ends ends;
  FileErrorCause cause;
  long error;
  bool kept;  // the error says that the old file is kept
};

TEST_F(NativeSave, EachFailingCallEndsInAStateTheErrorTells) {
  using C = FileErrorCause;
  const auto New = Ends::newInPlace, Old = Ends::oldKept, Left = Ends::leftover;
  const auto None = Output::none, Plain = Output::plain, Linked = Output::hardLink;
  const Case cases[] = {
      {"nothing fails", {}, Plain, New, C::generic, 0, false},
      {"no old file", {}, None, New, C::generic, 0, false},
      {"a hard link, nothing fails", {}, Linked, New, C::generic, 0, false},
      {"the new file cannot be made: full", {{Call::open, ENOSPC}}, Plain, Old, C::diskFull, ENOSPC, false},
      {"the new file cannot be made: the device", {{Call::open, EIO}}, Plain, Old, C::hardIO, EIO, false},
      {"the folder takes no new file, no old one", {{Call::open, EACCES}}, None, Old, C::accessDenied, EACCES, false},
      {"the folder takes no new file: in place", {{Call::open, EACCES, 1, 1}}, Plain, New,
       C::generic, 0, false},
      {"the mode refused", {{Call::fchmod, EPERM}}, Plain, Old, C::accessDenied, EPERM, false},
      {"full at the second write", {{Call::write, ENOSPC, 2}}, Plain, Old, C::diskFull, ENOSPC, false},
      {"the device fails at a write, no old file", {{Call::write, EIO}}, None, Old, C::hardIO, EIO, false},
      {"the fsync fails", {{Call::fsync, EIO}}, Plain, Old, C::hardIO, EIO, false},
      {"the close fails", {{Call::close, EIO}}, Plain, Old, C::hardIO, EIO, false},
      {"the rename refused", {{Call::rename, EACCES}}, Plain, Old, C::accessDenied, EACCES, true},
      {"the rename: the output busy", {{Call::rename, EBUSY}}, Plain, Old, C::sharingViolation, EBUSY, true},
      {"the rename refused, no old file", {{Call::rename, EACCES}}, None, Old, C::accessDenied, EACCES, false},
      {"the folder's fsync fails after the rename", {{Call::fsync, EIO, 2}}, Plain, New, C::generic, 0, false},
      {"the rename and the delete refused", {{Call::rename, EIO}, {Call::unlink, EACCES}}, Plain, Left, C::hardIO,
       EIO, true},
      {"full at a write, the delete refused", {{Call::write, ENOSPC, 2}, {Call::unlink, EBUSY}}, Plain, Left,
       C::diskFull, ENOSPC, false},
      {"the mode refused, the delete refused", {{Call::fchmod, EPERM}, {Call::unlink, EIO}}, Plain, Left,
       C::accessDenied, EPERM, false},
      {"a hard link, no room for the new length", {{Call::fallocate, ENOSPC}}, Linked, Old, C::diskFull, ENOSPC,
       false},
      {"a hard link on a file system without fallocate", {{Call::fallocate, EOPNOTSUPP}}, Linked, New, C::generic, 0,
       false},
      {"a hard link, the fsync fails", {{Call::fsync, EIO}}, Linked, Ends::writtenInPlace, C::hardIO, EIO, false},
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

    FaultyCalls calls(c.faults);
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
      EXPECT_EQ(e.outputKept(), c.kept);
      std::vector<std::string> beside;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "out.bmp" && name != "other.bmp") beside.push_back(name);
      }
      if (c.ends == Ends::leftover) {
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_TRUE(isTemporaryName(beside[0])) << beside[0];
        EXPECT_EQ(e.leftover(), (folder / beside[0]).string()) << "the error names what is left";
      } else {
        EXPECT_EQ(beside, std::vector<std::string>{}) << "nothing beside the output";
        EXPECT_EQ(e.leftover(), "");
      }
    }
    EXPECT_EQ(raised, c.ends != Ends::newInPlace);
    const Bytes expected = c.ends == Ends::newInPlace || c.ends == Ends::writtenInPlace ? m_new : m_old;
    if (c.output == Output::none && c.ends != Ends::newInPlace) {
      EXPECT_FALSE(fs::exists(out));
    } else {
      EXPECT_EQ(readFile(out), expected) << "byte for byte";
    }
    if (c.output == Output::hardLink) {
      EXPECT_EQ(readFile(other), expected) << "the other name";
      EXPECT_EQ(fs::hard_link_count(out), 2u);
    }
    if (c.ends == Ends::newInPlace) {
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
  writeFile(path("out.bmp"), m_old);
  FaultyCalls calls;
  NativeFileLayer files(calls);
  const auto replacement = files.createReplacement(path("out.bmp"));
  replacement->write(m_new.data(), m_new.size());
  replacement->close();
  replacement->putInPlace();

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

}  // namespace
}  // namespace tessaly::test
