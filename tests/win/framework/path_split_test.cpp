// Splitting the executable's path into drive and directory, read as code page 932 text.
#include <gtest/gtest.h>

#include <string>

#include "framework/path_split.h"

namespace {

struct SplitCase {
  const char* label;
  std::string path;
  const char* drive;
  const char* directory;
};

// The literals are code page 932 bytes: ソ is 0x83 0x5C and 表 is 0x95 0x5C, a trail byte of the
// backslash's value.
const SplitCase kCases[] = {
    {"drive letter", "C:\\Tools\\tool.exe", "C:", "\\Tools\\"},
    {"network path", "\\\\server\\share\\dir\\tool.exe", "", "\\\\server\\share\\dir\\"},
    {"katakana so", "C:\\ソフト\\tool.exe", "C:", "\\ソフト\\"},
    {"kanji hyo at the end of a name", "D:\\表\\表.exe", "D:", "\\表\\"},
    {"slashes and a trailing separator", "C:/a/b/", "C:", "/a/b/"},
    {"file name only", "tool.exe", "", ""},
    {"drive only", "C:tool.exe", "C:", ""},
};

TEST(PathSplit, TakesDriveAndDirectoryAndRespectsLeadBytes) {
  for (const SplitCase& c : kCases) {
    DriveAndDirectory parts;
    EXPECT_TRUE(SplitDriveAndDirectory(c.path.c_str(), &parts, 932)) << c.label;
    EXPECT_EQ(parts.drive, c.drive) << c.label;
    EXPECT_EQ(parts.directory, c.directory) << c.label;
  }
}

TEST(PathSplit, RefusesADirectoryTooLongToKeepWhole) {
  const std::string fits = "C:\\" + std::string(kMaxDirectoryBytes - 2, 'a') + "\\x.exe";
  const std::string tooLong = "C:\\" + std::string(kMaxDirectoryBytes - 1, 'a') + "\\x.exe";
  DriveAndDirectory parts;
  ASSERT_TRUE(SplitDriveAndDirectory(fits.c_str(), &parts, 932));
  EXPECT_EQ(parts.directory.size(), kMaxDirectoryBytes);

  EXPECT_FALSE(SplitDriveAndDirectory(tooLong.c_str(), &parts, 932));
  EXPECT_EQ(parts.drive, "");
  EXPECT_EQ(parts.directory, "");
}

}  // namespace
