// What "作成" leaves on the disk, on the real tessaly.exe: the file it replaces changes only into a
// whole new picture, never because a run failed, and nothing is left beside it; only files of a
// disk are taken for pictures or outputs, so that a device name is refused at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

namespace {

const wchar_t kDiskFullAfterName[] = L" の書き込み中にディスクがいっぱいになりました。";
const wchar_t kNotAFileAfterName[] = L" はファイルではないため、使えません。";
const wchar_t kProgramFileAfterName[] =
    L" はテサリーが使うファイルのため、保存先にできません。別の名前を付けて保存してください。";
const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};

std::vector<std::wstring> NamesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

// "作成" with a device's name typed into the save dialog, the overwrite question answered yes
// where the dialog asks it (it may take the device for a file that exists); returns once the
// command has run.
void ComposeOntoDevice(Tessaly& t, const fs::path& out) {
  HWND save = t.OpenSaveDialog();
  ChooseFile(save, out);
  ASSERT_TRUE(WaitFor([&] {
    WindowQuery question;
    question.pid = t.Pid();
    question.cls = L"#32770";
    question.owner = save;
    const std::vector<HWND> asked = FindWindows(question);
    if (!asked.empty()) AnswerMessageBox(ReadMessageBox(asked.front()), IDYES);
    return !::IsWindow(save);
  })) << "the save dialog stayed up";
  Sync(t.dialog, 120000);  // the blend runs inside the command
}

// What the user types into a file dialog, and how the report that refuses it ends its name.
struct Device {
  const wchar_t* typed;
  const wchar_t* shownAs;
};

// Expects the report that refuses what is not a file, naming it as shownAs says.
void ExpectNotAFile(Tessaly& t, const std::wstring& shownAs) {
  MessageBoxInfo report = t.WaitReport();
  EXPECT_EQ(report.caption, kAppTitle);
  EXPECT_TRUE(ShowsStopIcon(report));
  // A long name is broken into lines; the breaks do not count.
  std::wstring text = report.text;
  std::erase(text, L'\n');
  const std::wstring suffix = shownAs + kNotAFileAfterName;
  EXPECT_TRUE(text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      << Utf8(report.text);
  AnswerMessageBox(report, IDOK);
  ExpectNothingShown(t);
}

}  // namespace

TEST(Output, CompositeOverAnExistingFileReplacesItWholeAndLeavesNothingBeside) {
  const fs::path dir = FreshWorkDir(L"replace");
  const fs::path out = dir / L"出力.bmp";
  WriteFileBytes(out, kOld);
  Tessaly t = Tessaly::StartLoaded(dir);
  t.ComposeOver(out);
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(out, Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp")));
  EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"出力.bmp"});
}

// A composite onto an existing out.bmp on the small drive whose letter the wrapper puts in the
// environment variable: the disk is full before the last byte, the report says so, and out.bmp
// keeps its bytes with nothing left beside it.
void ExpectFullDiskKeepsTheFile(const wchar_t* driveVariable, const wchar_t* screenshot) {
  wchar_t drive[16] = L"";
  if (::GetEnvironmentVariableW(driveVariable, drive, 16) == 0) {
    std::cout << "no small disk could be mounted for this run: the full disk was tried on the fault-injecting "
                 "file layer only (the native tests)\n";
    GTEST_SKIP();
  }
  // A folder of its own on the drive: the root of a drive lists no entry at all when empty, which
  // the standard library takes for an error.
  const fs::path disk = fs::path(drive) / L"pictures";
  std::error_code ignored;
  fs::remove_all(disk, ignored);
  fs::create_directories(disk);
  const fs::path out = disk / L"out.bmp";
  WriteFileBytes(out, kOld);

  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"full-disk-run"));
  t.ComposeOver(out);
  ExpectReportNaming(t, out, screenshot, kDiskFullAfterName);
  EXPECT_EQ(ReadFileBytes(out), kOld);
  EXPECT_EQ(NamesIn(disk), std::vector<std::wstring>{L"out.bmp"});
}

TEST(Output, FullDiskKeepsTheFileItWasToReplace) {
  // 800 KiB: a write half-way falls short, and the next one fails.
  ExpectFullDiskKeepsTheFile(L"TESSALY_FULL_DISK", L"full-disk-report");
}

TEST(Output, DiskFullInTheLastWriteKeepsTheFileItWasToReplace) {
  // 291 pages, one of them the old file's: only the last write falls short, and no write comes
  // after it to fail. Taken for a whole write, it would put a cut picture in the file's place.
  ExpectFullDiskKeepsTheFile(L"TESSALY_SHORT_DISK", nullptr);
}

TEST(Output, DeviceNamesAreRefusedAtOnceWhereverTheyAreTyped) {
  const fs::path dir = FreshWorkDir(L"devices");
  Tessaly t = Tessaly::Start(dir);
  // A serial port that the program opened would hold it until 54 bytes came. The dialog puts its
  // folder before a bare name and the default extension after it; a name in a folder that does
  // not exist it leaves as typed.
  for (const Device d : {Device{L"COM1", L"\\COM1.bmp"}, Device{L"CON", L"\\CON.bmp"}, Device{L"AUX", L"\\AUX.bmp"},
                         Device{L"C:\\n\\COM1", L"C:\\n\\COM1"}, Device{L"CON.bmp", L"\\CON.bmp"}}) {
    SCOPED_TRACE(Utf8(d.typed));
    t.Load(kLoadBackground, d.typed);
    ExpectNotAFile(t, d.shownAs);
  }
  t.Click(kCreate);  // none of them was taken for the background
  ExpectMessageAndOk(t.WaitMessage(), kNoBackground, kErrorCaption);

  t.Load(kLoadBackground, Picture(L"background.bmp"));
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  for (const wchar_t* typed : {L"NUL", L"COM1"}) {
    SCOPED_TRACE(Utf8(typed));
    ComposeOntoDevice(t, dir / typed);
    ExpectNotAFile(t, (dir / typed).wstring() + L".bmp");
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(Output, TheProgramsOwnFilesAreRefusedAsOutputsAndKept) {
  const fs::path dir = FreshWorkDir(L"program-files-as-output");
  const fs::path program = dir / L"program";
  CopyDist(program);
  const std::vector<std::wstring> programFiles = NamesIn(program);
  Tessaly t = Tessaly::StartLoaded(dir, program);
  // 中 is checked: the other two masks are not open, and would be written if nothing refused them.
  for (const wchar_t* name : {L"m170.dat", L"m150.dat", L"m130.dat", L"テサリー.chm"}) {
    SCOPED_TRACE(Utf8(name));
    const auto before = ReadFileBytes(program / name);
    t.ComposeOver(program / name);
    ExpectNamingMessageAndOk(t.WaitMessage(), (program / name).wstring(), kProgramFileAfterName, kFileNameCaption);
    ExpectNothingShown(t);
    EXPECT_EQ(ReadFileBytes(program / name), before);
  }
  EXPECT_EQ(NamesIn(program), programFiles);

  // The large mask still gives the large composite.
  t.Click(kLarge);
  const fs::path out = dir / L"large.bmp";
  t.Compose(out);
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(out, Picture(L"background.bmp"), MaskOf(DistDir(), kLarge), Picture(L"insert.bmp")));
}

TEST(Output, WhatTheOutputIsStaysWhatItWas) {
  const fs::path dir = FreshWorkDir(L"what-it-is");
  const fs::path hidden = dir / L"hidden.bmp", linked = dir / L"linked.bmp", other = dir / L"other-name.bmp";
  WriteFileBytes(hidden, kOld);
  ASSERT_TRUE(::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteFileBytes(linked, kOld);
  ASSERT_TRUE(::CreateHardLinkW(other.c_str(), linked.c_str(), nullptr));
  const auto composite =
      ExpectedComposite(Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp"));

  Tessaly t = Tessaly::StartLoaded(dir);
  t.ComposeOver(hidden);
  ExpectNothingShown(t);
  EXPECT_TRUE(SameBytes(composite, hidden));
  EXPECT_NE(::GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "still hidden";

  t.ComposeOver(linked);
  ExpectNothingShown(t);
  EXPECT_TRUE(SameBytes(composite, linked));
  EXPECT_TRUE(SameBytes(composite, other)) << "the other name sees the new picture";
  EXPECT_EQ(LinksOf(linked), 2u);
  EXPECT_EQ(NamesIn(dir), (std::vector<std::wstring>{L"hidden.bmp", L"linked.bmp", L"other-name.bmp"}));
}

TEST(Output, ASymbolicLinkOfTheUnixSideStaysALink) {
  // Made by the suite's wrapper: s.bmp -> target.bmp, which holds "old".
  const fs::path dir = FolderFromEnvironment(L"TESSALY_WORK_DIR") / L"unix-link";
  if (!fs::exists(dir / L"target.bmp")) {
    std::cout << "no symbolic link was made for this run (output-test.sh makes it)\n";
    GTEST_SKIP();
  }
  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"unix-link-run"));
  t.ComposeOver(dir / L"s.bmp");
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(dir / L"target.bmp", Picture(L"background.bmp"), MaskOf(DistDir(), kMedium),
                          Picture(L"insert.bmp")));
  EXPECT_EQ(NamesIn(dir), (std::vector<std::wstring>{L"s.bmp", L"target.bmp"}));
  // Whether s.bmp is still a link the wrapper reads after the run (Wine shows a link as its target).
}

TEST(Output, AReaderOfTheOutputsNameNeverFindsItMissing) {
  const fs::path dir = FreshWorkDir(L"polled");
  const fs::path out = dir / L"out.bmp";
  WriteFileBytes(out, kOld);
  std::atomic<bool> stop{false};
  std::atomic<long> looks{0}, missing{0};
  std::thread reader([&] {
    while (!stop) {
      if (::GetFileAttributesW(out.c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
      ++looks;
    }
  });
  Tessaly t = Tessaly::StartLoaded(dir);
  for (int i = 0; i < 5; ++i) {
    t.ComposeOver(out);
    ExpectNothingShown(t);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(missing.load(), 0) << "of " << looks.load() << " looks";
  EXPECT_TRUE(IsComposite(out, Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp")));
  EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"out.bmp"});
}

// The size of the save's new file in folder, or -1 while there is none.
long long TemporarySize(const fs::path& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder / L"~tessaly-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return -1;
  ::FindClose(search);
  return (static_cast<long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

TEST(Output, AKillAtAnyMomentOfTheSaveLeavesTheOldPictureOrTheNewOneWhole) {
  const auto composite =
      ExpectedComposite(Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp"));
  const long long whole = static_cast<long long>(kPictureFileSize);
  // The moments, each a state of the save that the test sees, then a number of looks more: the
  // new file begun, half-written, whole (flushed, closed, renamed in the moments after), gone.
  struct Moment {
    const char* label;
    long long size;  // the new file's size to wait for; -1: its being gone again
    int looksAfter;
  };
  const Moment moments[] = {{"begun", 1, 0},  {"half", whole / 2, 0}, {"whole", whole, 0},
                            {"whole, then", whole, 20}, {"whole, later", whole, 200}, {"renamed", -1, 0}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.label);
    const fs::path dir = FreshWorkDir(L"killed");
    const fs::path out = dir / L"out.bmp";
    WriteFileBytes(out, kOld);
    Tessaly t = Tessaly::StartLoaded(dir);
    HWND save = t.OpenSaveDialog();
    ChooseFile(save, out);
    AnswerMessageBox(WaitMessageBox(t.Pid(), save), IDYES);
    bool seen = false;
    ASSERT_TRUE(WaitFor([&] {
      const long long size = TemporarySize(dir);
      if (size >= 0) seen = true;
      // Gone again, or the output already the new picture: the moment is past (a fast program
      // saves between two looks), which is a later moment to kill at.
      WIN32_FILE_ATTRIBUTE_DATA output;
      const bool replaced = ::GetFileAttributesExW(out.c_str(), GetFileExInfoStandard, &output) &&
                            output.nFileSizeLow == static_cast<DWORD>(whole);
      return replaced || (seen && size < 0) || (m.size >= 0 && size >= m.size);
    }, 120000)) << "the save never reached that state";
    for (volatile int i = 0; i < m.looksAfter; ++i) (void)TemporarySize(dir);
    t.process.Kill();

    const std::vector<std::uint8_t> left = ReadFileBytes(out);  // fails where out.bmp is gone
    EXPECT_TRUE(left == kOld || left == composite) << left.size() << " bytes, neither picture";
    std::vector<std::wstring> beside = NamesIn(dir);
    std::erase(beside, std::wstring(L"out.bmp"));
    // A kill may leave the new file behind, as the help says; nothing else.
    EXPECT_LE(beside.size(), 1u);
    for (const std::wstring& name : beside) EXPECT_EQ(name.compare(0, 9, L"~tessaly-"), 0) << Utf8(name);
  }
}
