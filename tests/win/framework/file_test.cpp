// CFile and its errors, against real files of the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/file.h"
#include "framework/file_error_report.h"
#include "winbench.h"

using tessaly::FileErrorCause;

namespace {

class FileTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = winbench::FreshWorkDir(L"file").string() + "\\";
    m_existing = m_dir + "existing.bin";
    winbench::WriteFileBytes(m_existing, {'a', 'b', 'c'});
  }

  // Runs f, which must raise a CFileException, and returns it.
  template <typename F>
  CFileException Raised(F f) {
    try {
      f();
    } catch (const CFileException& e) {
      return e;
    }
    ADD_FAILURE() << "no CFileException";
    return CFileException(FileErrorCause::generic, 0, "");
  }

  std::string m_dir, m_existing;
};

struct OpenFailure {
  const char* label;
  std::string path;  // relative to the work folder
  UINT flags;
  FileErrorCause cause;
  LONG osError;
};

TEST_F(FileTest, AFailedOpenCarriesCauseCodeAndThePathAsGiven) {
  CFile holder(m_existing.c_str(), CFile::modeRead | CFile::shareExclusive);
  const OpenFailure failures[] = {
      {"missing file", "missing.bmp", CFile::modeRead, FileErrorCause::fileNotFound, ERROR_FILE_NOT_FOUND},
      {"missing folder", "no-such-folder\\x.bmp", CFile::modeRead, FileErrorCause::badPath,
       ERROR_PATH_NOT_FOUND},
      {"write to a file that is not there", "missing.bmp", CFile::modeWrite, FileErrorCause::fileNotFound,
       ERROR_FILE_NOT_FOUND},
      {"second exclusive open", "existing.bin", CFile::modeRead | CFile::shareExclusive,
       FileErrorCause::sharingViolation, ERROR_SHARING_VIOLATION},
      {"write open of a file held open", "existing.bin", CFile::modeWrite | CFile::shareExclusive,
       FileErrorCause::sharingViolation, ERROR_SHARING_VIOLATION},
  };
  for (const OpenFailure& f : failures) {
    const std::string path = m_dir + f.path;
    CFileException e = Raised([&] { CFile file(path.c_str(), f.flags); });
    EXPECT_EQ(e.cause(), f.cause) << f.label;
    EXPECT_EQ(e.osError(), f.osError) << f.label;
    EXPECT_EQ(e.fileName(), path) << f.label;
  }
  holder.Close();
  EXPECT_FALSE(std::filesystem::exists(m_dir + "missing.bmp")) << "an open for writing makes no file";
}

TEST_F(FileTest, OpeningAFolderIsRefusedAsAccessDenied) {
  CFileException e = Raised([&] { CFile file(m_dir.c_str(), CFile::modeWrite); });
  EXPECT_EQ(e.cause(), FileErrorCause::accessDenied);
  EXPECT_EQ(e.osError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, AWriteFailureNamesTheFileByItsFullNameAReadFailureNamesNone) {
  // Opened by a name relative to the current folder: the error names the whole path.
  char previous[MAX_PATH] = "";
  ASSERT_GT(::GetCurrentDirectoryA(MAX_PATH, previous), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(m_dir.c_str()));
  CFile reader("existing.bin", CFile::modeRead);
  ::SetCurrentDirectoryA(previous);
  CFileException writeError = Raised([&] { reader.Write("x", 1); });
  EXPECT_EQ(writeError.cause(), FileErrorCause::accessDenied);
  EXPECT_EQ(writeError.fileName(), m_existing);

  CFile writer(m_existing.c_str(), CFile::modeWrite);
  char buffer[4];
  CFileException readError = Raised([&] { writer.Read(buffer, sizeof buffer); });
  EXPECT_EQ(readError.cause(), FileErrorCause::accessDenied);
  EXPECT_EQ(readError.fileName(), "");
}

TEST_F(FileTest, ReadsToTheEndAndClosesQuietlyTwiceAndWhenDestroyed) {
  {
    CFile file(m_existing.c_str(), CFile::modeRead | CFile::shareExclusive);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u) << "end of file is no error";
  }  // destroyed open: closes itself
  CFile again(m_existing.c_str(), CFile::modeRead | CFile::shareExclusive);  // so this can open it
  again.Close();
  again.Close();
  EXPECT_EQ(winbench::ReadFileBytes(m_existing).size(), 3u) << "closing never deletes the file";
}

}  // namespace

TEST(FileDevices, DeviceNamesAreToldFromFileNamesAsWindowsReadsThem) {
  struct Name {
    const char* path;
    bool device;
  };
  for (const Name& n : {Name{"NUL", true}, Name{"com1", true}, Name{"C:\\n\\COM9", true}, Name{"CON.bmp", true},
                        Name{"x\\lpt1 .bmp", true}, Name{"AUX.tar.gz", true}, Name{"CONOUT$", true},
                        Name{"CON:x", true}, Name{"COM1:", true}, Name{"C:\\x\\nul:stream", true},
                        Name{"prn..", true}, Name{"C:CON", true}, Name{"CONSOLE.bmp", false}, Name{"COM10", false},
                        Name{"COM0", false}, Name{"LPT0.bmp", false}, Name{"CLOCK$", false}, Name{"NULL.bmp", false},
                        Name{"aux\\picture.bmp", false}, Name{"C:x", false}, Name{"", false}}) {
    EXPECT_EQ(CFile::IsDeviceName(n.path), n.device) << n.path;
  }
  // The superscript digits, where the system's code page has them (1252, UTF-8; not 932).
  for (const wchar_t* name : {L"COM\u00B9.bmp", L"COM\u00B2.bmp", L"LPT\u00B9.bmp", L"LPT\u00B3"}) {
    char narrow[32];
    BOOL lost = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow, nullptr,
                                        ::GetACP() == CP_UTF8 ? nullptr : &lost);
    if (n == 0 || lost) continue;
    EXPECT_TRUE(CFile::IsDeviceName(narrow)) << narrow;
  }
}

TEST(FileDevices, TheDeviceNamespaceAndStreamsCanBeNoFile) {
  struct Name {
    const char* path;
    bool noFile;
  };
  for (const Name& n : {Name{"\\\\.\\C:", true}, Name{"\\\\.\\PhysicalDrive0", true},
                        Name{"\\\\?\\GLOBALROOT\\Device\\Null", true}, Name{"\\??\\C:\\a.bmp", true},
                        Name{"C:\\pictures\\a.bmp:x", true}, Name{"a.bmp::$DATA", true}, Name{"COM1", true},
                        Name{"C:\\pictures\\a.bmp", false}, Name{"C:a.bmp", false},
                        Name{"\\\\server\\share\\a.bmp", false}, Name{"\\\\?\\C:\\a.bmp", false}}) {
    EXPECT_EQ(CFile::IsNoFileName(n.path), n.noFile) << n.path;
  }
}

TEST(FileDevices, NoDeviceOrPipeIsOpenedAsAFile) {
  // A named pipe is no file of a disk, whatever its name: refused after the open, and closed.
  const char pipeName[] = "\\\\.\\pipe\\tessaly-file-test";
  for (const char* path : {"NUL", "COM1", "C:\\no-such-folder\\CON.bmp", "\\\\.\\C:", "Z:\\dev\\tty", pipeName}) {
    for (UINT flags : {UINT(CFile::modeRead | CFile::shareExclusive), UINT(CFile::modeWrite | CFile::shareExclusive)}) {
      // A fresh instance of the pipe for each open, which a client then finds free.
      HANDLE pipe = ::CreateNamedPipeA(pipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
      ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
      CFile file;
      CFileException error(FileErrorCause::generic, 0, "");
      EXPECT_FALSE(file.Open(path, flags, &error)) << path;
      EXPECT_EQ(error.cause(), FileErrorCause::notAFile) << path;
      EXPECT_EQ(error.osError(), tessaly::kNoOsError) << path;
      EXPECT_EQ(error.fileName(), path);
      EXPECT_FALSE(file.IsOpen());
      ::CloseHandle(pipe);
    }
  }
}

TEST(FileErrorCauses, EachSystemCodeIsReportedInTheWordsOfItsCause) {
  // What a user reads of a failure on Z:\f.bmp with each of these system codes: one code of each
  // cause that the reports tell apart, a full disk above all, whose report tells the user to make
  // room; a code of no cause of its own is an unexpected error.
  struct Seen {
    DWORD code;
    const wchar_t* text;
  };
  for (const Seen& s : {Seen{ERROR_DISK_FULL, L"Z:\\f.bmp の書き込み中にディスクがいっぱいになりました。"},
                        Seen{ERROR_HANDLE_DISK_FULL, L"Z:\\f.bmp の書き込み中にディスクがいっぱいになりました。"},
                        Seen{ERROR_FILE_NOT_FOUND, L"Z:\\f.bmp が見つかりません。"},
                        Seen{ERROR_PATH_NOT_FOUND, L"Z:\\f.bmp のパスの全部または一部が正しくありません。"},
                        Seen{ERROR_ACCESS_DENIED, L"Z:\\f.bmp へのアクセスが拒否されました。"},
                        Seen{ERROR_SHARING_VIOLATION, L"Z:\\f.bmp は使用中のため、アクセスできません（共有違反）。"},
                        Seen{ERROR_LOCK_VIOLATION, L"Z:\\f.bmp はロックされているため、アクセスできません。"},
                        Seen{ERROR_TOO_MANY_OPEN_FILES, L"開いているファイルが多すぎるため、Z:\\f.bmp を開けません。"},
                        Seen{ERROR_CRC, L"Z:\\f.bmp へのアクセス中にハードウェアの入出力エラーが発生しました。"},
                        Seen{ERROR_NOT_ENOUGH_MEMORY, L"Z:\\f.bmp へのアクセス中に予期しないエラーが発生しました。"}}) {
    const CFileException error(CFileException::OsErrorToCause(s.code), LONG(s.code), "Z:\\f.bmp");
    EXPECT_EQ(AfxFileErrorText(error), s.text) << "system error " << s.code;
  }
}
