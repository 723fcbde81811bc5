// CFile and its errors, against real files of the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/cfile_layer.h"
#include "framework/file.h"
#include "framework/file_error_report.h"
#include "framework/wide_text.h"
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

TEST_F(FileTest, AnInputRefusesAWriteNamingItAndAReadFailureNamesNoFile) {
  // The blend's inputs, opened by the layer: a write is refused as through a handle that may
  // only read, naming the input as the layer was given it.
  CFileLayer files;
  const std::unique_ptr<tessaly::File> input = files.openForReading(m_existing);
  CFileException writeError = Raised([&] { input->write("x", 1); });
  EXPECT_EQ(writeError.cause(), FileErrorCause::accessDenied);
  EXPECT_EQ(writeError.fileName(), m_existing);
  input->close();

  // A read that the system refuses (the file opened for writing only, as the output's first look
  // opens it): the caller, which knows the file, names it.
  CFile writer(m_existing.c_str(), CFile::modeWrite | CFile::shareExclusive);
  char buffer[4];
  CFileException readError = Raised([&] { writer.Read(buffer, sizeof buffer); });
  EXPECT_EQ(readError.cause(), FileErrorCause::accessDenied);
  EXPECT_EQ(readError.fileName(), "");
}

TEST_F(FileTest, TheOutputsFirstLookIsRefusedByAnyOtherHandleAndPassesOnceItGoes) {
  // Whatever another program lets through, the output is looked at for the program alone: one of
  // the run's own inputs, or another program's open file, is refused before any pixel is written.
  CFileLayer files;
  for (DWORD share : {DWORD(0), DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE),
                      DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
    HANDLE held = ::CreateFileA(m_existing.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CFileException e = Raised([&] { files.requireWritable(m_existing); });
    EXPECT_EQ(e.cause(), FileErrorCause::sharingViolation) << "held with sharing " << share;
    EXPECT_EQ(e.fileName(), m_existing);
    ::CloseHandle(held);
    EXPECT_NO_THROW(files.requireWritable(m_existing)) << "once let go, with sharing " << share;
  }
  EXPECT_NO_THROW(files.requireWritable(m_dir + "new.bmp")) << "a file that is not there yet";
  EXPECT_FALSE(std::filesystem::exists(m_dir + "new.bmp"));
  EXPECT_EQ(winbench::ReadFileBytes(m_existing).size(), 3u) << "the look changes nothing";
}

TEST_F(FileTest, AnInPlaceSaveThroughTheLayerReservesItsWholeLengthBeforeAnyWrite) {
  // A file with a second name is written in place: the room is made before the first byte, which
  // its other name shows.
  const std::wstring other = AfxWideText(m_dir, CP_ACP) + L"other-name.bin";
  ASSERT_TRUE(::CreateHardLinkW(other.c_str(), AfxWideText(m_existing, CP_ACP).c_str(), nullptr));
  CFileLayer files;
  const std::unique_ptr<tessaly::Replacement> save = files.createReplacement(m_existing);
  ASSERT_TRUE(save->inPlace());
  save->reserve(4096);
  EXPECT_EQ(std::filesystem::file_size(other), 4096u);
  save->abandon();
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

TEST(FileLayer, ASaveGivesTheFileTheNameItHasInTheSystemsCodePage) {
  // The program's paths are held in the system's code page: the save widens them in that one,
  // whatever the code page of the program's own texts (framework_tests_utf8 and _cp950 run this).
  const std::filesystem::path dir = winbench::FreshWorkDir(L"layer-name");
  std::wstring name;
  std::string narrowName;
  for (const wchar_t* candidate : {L"許功.bmp", L"é.bmp"}) {
    char narrow[32];
    BOOL lost = FALSE;
    const bool utf8 = ::GetACP() == CP_UTF8;
    const int n = ::WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, candidate, -1, narrow,
                                        sizeof narrow, nullptr, utf8 ? nullptr : &lost);
    if (n == 0 || lost) continue;
    name = candidate, narrowName = narrow;
    break;
  }
  ASSERT_FALSE(name.empty()) << "code page " << ::GetACP() << " holds none of the names";
  CFileLayer files;
  const std::unique_ptr<tessaly::Replacement> save = files.createReplacement(dir.string() + "\\" + narrowName);
  save->write("new", 3);
  save->close();
  save->putInPlace();
  EXPECT_EQ(winbench::ReadFileBytes(dir / name), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
}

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
}

TEST(FileDevices, DeviceNamesWithSuperscriptDigitsAreDevicesWhereTheCodePageHasThem) {
  // Code pages 1252 and 65001 have them (framework_tests_utf8 runs this; the 32-bit product's
  // systems suite chooses COM¹.bmp and LPT³ under 1252); 932 and 950 have none, and say so.
  int named = 0;
  for (const wchar_t* name : {L"COM\u00B9.bmp", L"COM\u00B2.bmp", L"LPT\u00B9.bmp", L"LPT\u00B3"}) {
    char narrow[32];
    BOOL lost = FALSE;
    // Without best fit, which gives 932 an ASCII 1 for ¹ and would test a plain device name.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const int n = ::WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, name, -1, narrow, sizeof narrow,
                                        nullptr, utf8 ? nullptr : &lost);
    if (n == 0 || lost) continue;
    ++named;
    EXPECT_TRUE(CFile::IsDeviceName(narrow)) << narrow;
  }
  if (named == 0) GTEST_SKIP() << "code page " << ::GetACP() << " has no superscript digits";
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
  // Reached as \\?\pipe\ it passes every test of its name, and only the open shows what it is.
  const char pipeName[] = "\\\\.\\pipe\\tessaly-file-test";
  const char pipeByLongPath[] = "\\\\?\\pipe\\tessaly-file-test";
  for (const char* path :
       {"NUL", "COM1", "C:\\no-such-folder\\CON.bmp", "\\\\.\\C:", "Z:\\dev\\tty", pipeName, pipeByLongPath}) {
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
