// The POSIX layer's save on real files: what the output is stays what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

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

}  // namespace
}  // namespace tessaly::test
