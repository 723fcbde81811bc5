// What "作成" leaves on the disk, on the real tessaly.exe: the file it replaces changes only into a
// whole new picture, never because a run failed, and nothing is left beside it; only files of a
// disk are taken for pictures or outputs, so that a device name is refused at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

namespace {

const wchar_t kDiskFullAfterName[] = L" の書き込み中にディスクがいっぱいになりました。";
const wchar_t kNotAFileAfterName[] = L" は Windows が予約している名前か、ディスク上のファイルではないため、使えません。";
const wchar_t kProgramFileAfterName[] =
    L" はテサリーが使うファイルのため、保存先にできません。別の名前を付けて保存してください。";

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
  WriteFileBytes(out, kOldContent);
  Tessaly t = Tessaly::StartLoaded(dir);
  t.ComposeOver(out);
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(out, Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp")));
  EXPECT_EQ(NamesIn(dir), std::vector<std::wstring>{L"出力.bmp"});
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

// Runs that fail over an output that was there: the report names the file at fault, and the
// output keeps its bytes with nothing new beside it, as if nothing had been asked.
struct KeptRun {
  fs::path program = DistDir();
  fs::path background = Picture(L"background.bmp"), insert = Picture(L"insert.bmp");
  fs::path out;                              // the output that was there
  std::function<void()> onceLoaded;          // the case made after the pictures were accepted
  std::shared_ptr<void> held;                // what the case holds until the report is read
  fs::path named;                            // the file the report names
  const wchar_t* afterName = nullptr;        // what follows the name; nullptr: not looked at
  bool keptLine = false;                     // then the line that the output is kept
  const wchar_t* messageCaption = nullptr;   // a plain message of this caption instead of the report
  const wchar_t* screenshot = nullptr;
  std::string skipped;                       // why the case cannot be made on this machine
};

struct KeptCase {
  const char* name;
  // Makes the case in its own folder dir.
  std::function<void(const fs::path& dir, KeptRun& run)> make;
};

const wchar_t kEndReachedAfterName[] = L" は途中で切れているか壊れているため、読み込めません。";
const wchar_t kAccessDeniedAfterName[] = L" へのアクセスが拒否されました。";
const wchar_t kSharingViolationAfterName[] = L" は使用中のため、アクセスできません（共有違反）。";
const wchar_t kKeptAfterName[] = L" は元のまま残っています。";

// Background and insert copied into dir, and out.bmp there holding "old".
void PicturesBesideOut(const fs::path& dir, KeptRun& run) {
  run.background = dir / L"背景.bmp", run.insert = dir / L"挿入.bmp", run.out = dir / L"out.bmp";
  fs::copy_file(Picture(L"background.bmp"), run.background);
  fs::copy_file(Picture(L"insert.bmp"), run.insert);
  WriteFileBytes(run.out, kOldContent);
}

// A picture cut to its first keep bytes once it was accepted.
KeptCase CutOnceLoaded(const char* name, bool background, std::size_t keep) {
  return {name, [=](const fs::path& dir, KeptRun& run) {
            PicturesBesideOut(dir, run);
            run.named = background ? run.background : run.insert;
            run.afterName = kEndReachedAfterName;
            run.onceLoaded = [file = run.named, keep] {
              auto bytes = ReadFileBytes(file);
              bytes.resize(keep);
              WriteFileBytes(file, bytes);
            };
          }};
}

// A copy of the program whose m150.dat (中, checked as the dialog opens) make makes.
KeptCase BadMask(const char* name, void (*make)(const fs::path& mask), const wchar_t* afterName) {
  return {name, [=](const fs::path& dir, KeptRun& run) {
            PicturesBesideOut(dir, run);
            run.program = dir / L"program";
            CopyDist(run.program);
            run.named = run.program / L"m150.dat";
            fs::remove(run.named);
            make(run.named);
            run.afterName = afterName;
          }};
}

// out.bmp on the small drive whose letter the suite's wrapper puts in the environment variable.
KeptCase FullDisk(const char* name, const wchar_t* driveVariable, const wchar_t* screenshot) {
  return {name, [=](const fs::path&, KeptRun& run) {
            wchar_t drive[16] = L"";
            if (::GetEnvironmentVariableW(driveVariable, drive, 16) == 0) {
              run.skipped = "no small disk could be mounted for this run: the full disk was tried on the "
                            "fault-injecting file layer only (the native tests)";
              return;
            }
            // A folder of its own on the drive: the root of a drive lists no entry at all when
            // empty, which the standard library takes for an error.
            const fs::path disk = fs::path(drive) / L"pictures";
            std::error_code ignored;
            fs::remove_all(disk, ignored);
            fs::create_directories(disk);
            run.out = run.named = disk / L"out.bmp";
            WriteFileBytes(run.out, kOldContent);
            run.afterName = kDiskFullAfterName;
            run.keptLine = true;
            run.screenshot = screenshot;
          }};
}

// One of the program's own files, in a copy of the program, chosen as the output.
KeptCase ProgramsOwnFile(const char* name, const wchar_t* file) {
  return {name, [=](const fs::path& dir, KeptRun& run) {
            run.program = dir / L"program";
            CopyDist(run.program);
            run.out = run.named = run.program / file;
            run.afterName = kProgramFileAfterName;
            run.messageCaption = kFileNameCaption;
          }};
}

const KeptCase kKeptCases[] = {
    CutOnceLoaded("BackgroundCutInItsPixels", true, 600000),
    CutOnceLoaded("InsertOneByteShort", false, 1192013),
    {"BackgroundWhosePixelsAreDeclaredPastTheEnd",
     [](const fs::path& dir, KeptRun& run) {
       PicturesBesideOut(dir, run);
       auto bytes = ReadFileBytes(run.background);
       bytes[10] = 0xF0, bytes[11] = bytes[12] = bytes[13] = 0xFF;  // pixels at 0xFFFFFFF0
       run.background = run.named = dir / L"遠い.bmp";
       WriteFileBytes(run.background, bytes);
       run.afterName = kEndReachedAfterName;
     }},
    BadMask("MaskCutShort", [](const fs::path& mask) { WriteFileBytes(mask, std::vector<std::uint8_t>(30054, 0)); },
            kEndReachedAfterName),
    BadMask("MaskThatIsAFolder", [](const fs::path& mask) { fs::create_directory(mask); }, kAccessDeniedAfterName),
    // Root writes read-only files under Wine; a file held open by another program cannot be
    // created over (its sharing forbids it), as on Windows.
    {"OutputHeldOpenByAnotherProgram",
     [](const fs::path& dir, KeptRun& run) {
       run.out = run.named = dir / L"使用中.bmp";
       run.afterName = kSharingViolationAfterName;
       run.keptLine = true;
       WriteFileBytes(run.out, {1, 2, 3});
       run.onceLoaded = [&run] {
         HANDLE held = ::CreateFileW(run.out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
         run.held.reset(held, ::CloseHandle);
       };
     }},
    // Windows refuses to write it; Wine run as root would not, and the program refuses it itself.
    {"ReadOnlyOutput",
     [](const fs::path& dir, KeptRun& run) {
       PicturesBesideOut(dir, run);
       ASSERT_TRUE(::SetFileAttributesW(run.out.c_str(), FILE_ATTRIBUTE_READONLY));
       // Deletable again afterwards, so that the next run can empty the folder.
       run.held.reset(static_cast<void*>(nullptr),
                      [out = run.out](void*) { ::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL); });
       run.named = run.out;
       run.afterName = kAccessDeniedAfterName;
       run.keptLine = true;
     }},
    // The dialog asks whether to replace it; yes, and the program refuses to write over its input.
    {"BackgroundChosenAsOutput",
     [](const fs::path& dir, KeptRun& run) {
       run.background = run.out = run.named = dir / L"背景.bmp";
       run.afterName = kSharingViolationAfterName;
       run.keptLine = true;
       fs::copy_file(Picture(L"background.bmp"), run.background);
     }},
    // 800 KiB: a write half-way falls short, and the next one fails.
    FullDisk("FullDisk", L"TESSALY_FULL_DISK", L"full-disk-report"),
    // 291 pages, one of them the old file's: only the last write falls short, and no write comes
    // after it to fail. Taken for a whole write, it would put a cut picture in the file's place.
    FullDisk("DiskFullInTheLastWrite", L"TESSALY_SHORT_DISK", nullptr),
    // 中 is checked: the other two masks are not open, and would be written if nothing refused them.
    ProgramsOwnFile("ProgramsLargeMask", L"m170.dat"),
    ProgramsOwnFile("ProgramsMediumMask", L"m150.dat"),
    ProgramsOwnFile("ProgramsSmallMask", L"m130.dat"),
    ProgramsOwnFile("ProgramsHelp", L"テサリー.chm"),
};

// A failure names the case, not its bytes.
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptOutput : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptOutput, IsReportedAndTheOutputKeepsItsBytes) {
  const fs::path dir = FreshWorkDir(Wide(GetParam().name));
  KeptRun run;
  GetParam().make(dir, run);
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  const auto before = ReadFileBytes(run.out);
  const fs::path folder = run.out.parent_path();
  const std::vector<std::wstring> namesBefore = NamesIn(folder);

  Tessaly t = Tessaly::StartLoaded(dir, run.program, run.background, run.insert);
  if (run.onceLoaded) {
    ASSERT_NO_FATAL_FAILURE(run.onceLoaded());
  }
  HWND save = t.OpenSaveDialog();
  ChooseFile(save, run.out);
  MessageBoxInfo question = WaitMessageBox(t.Pid(), save);
  EXPECT_EQ(question.buttonIds, (std::vector<int>{IDYES, IDNO})) << "whether to replace it: " << Utf8(question.text);
  AnswerMessageBox(question, IDYES);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); })) << "the save dialog stayed up";
  Sync(t.dialog, 120000);  // the blend runs inside the command
  if (run.messageCaption) {
    MessageBoxInfo box = t.WaitMessage();
    if (run.screenshot) Screenshot(box.window, run.screenshot);
    ExpectNamingMessageAndOk(box, run.named.wstring(), run.afterName, run.messageCaption);
    ExpectNothingShown(t);
  } else if (run.keptLine) {
    const std::wstring tail = run.afterName + run.out.wstring() + kKeptAfterName;
    ExpectReportNaming(t, run.named, run.screenshot, tail.c_str());
  } else {
    ExpectReportNaming(t, run.named, run.screenshot, run.afterName);
  }
  run.held.reset();

  EXPECT_EQ(ReadFileBytes(run.out), before);
  EXPECT_EQ(NamesIn(folder), namesBefore) << "something was left beside the output";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptOutput, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(Output, TheLargeMaskRefusedAsTheOutputStillGivesTheLargeComposite) {
  const fs::path dir = FreshWorkDir(L"large-mask-refused");
  const fs::path program = dir / L"program";
  CopyDist(program);
  Tessaly t = Tessaly::StartLoaded(dir, program);
  t.ComposeOver(program / L"m170.dat");
  ExpectNamingMessageAndOk(t.WaitMessage(), (program / L"m170.dat").wstring(), kProgramFileAfterName,
                           kFileNameCaption);
  t.Click(kLarge);
  const fs::path out = dir / L"large.bmp";
  t.Compose(out);
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(out, Picture(L"background.bmp"), MaskOf(DistDir(), kLarge), Picture(L"insert.bmp")));
}

TEST(Output, WhatTheOutputIsStaysWhatItWas) {
  const fs::path dir = FreshWorkDir(L"what-it-is");
  const fs::path hidden = dir / L"hidden.bmp", linked = dir / L"linked.bmp", other = dir / L"other-name.bmp";
  WriteFileBytes(hidden, kOldContent);
  ASSERT_TRUE(::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteFileBytes(linked, kOldContent);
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

// A folder of the work folder that the suite's wrapper (output-test.sh) made for this run, as the
// Unix side alone can (links, modes, an append-only folder); empty where it made none.
fs::path MadeByTheWrapper(const wchar_t* name) {
  const fs::path dir = FolderFromEnvironment(L"TESSALY_WORK_DIR") / name;
  if (fs::exists(dir / L"made")) return dir;
  std::cout << "output-test.sh made no " << Utf8(name) << " for this run\n";
  return fs::path();
}

// The report's text as the user reads it, the breaks of a long name aside.
std::wstring ReportText(Tessaly& t) {
  MessageBoxInfo report = t.WaitReport();
  EXPECT_EQ(report.caption, kAppTitle);
  EXPECT_TRUE(ShowsStopIcon(report));
  std::wstring text = report.text;
  std::erase(text, L'\n');
  AnswerMessageBox(report, IDOK);
  return text;
}

TEST(Output, ASymbolicLinkOfTheUnixSideStaysALink) {
  // s.bmp -> target.bmp, which holds "old".
  const fs::path dir = MadeByTheWrapper(L"unix-link");
  if (dir.empty()) GTEST_SKIP();
  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"unix-link-run"));
  t.ComposeOver(dir / L"s.bmp");
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(dir / L"target.bmp", Picture(L"background.bmp"), MaskOf(DistDir(), kMedium),
                          Picture(L"insert.bmp")));
  EXPECT_EQ(NamesIn(dir), (std::vector<std::wstring>{L"made", L"s.bmp", L"target.bmp"}));
  // Whether s.bmp is still a link the wrapper reads after the run (Wine shows a link as its target).
}

TEST(Output, ALinkThatLeadsNowhereStaysALinkAndALoopIsToldByItsCause) {
  // dangling.bmp -> gone.bmp, which is not there; loop.bmp -> loop.bmp. Wine lists neither in
  // the folder: the wrapper checks after the run that both are still links and that gone.bmp was
  // not made.
  const fs::path dir = MadeByTheWrapper(L"links");
  if (dir.empty()) GTEST_SKIP();
  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"links-run"));
  const fs::path dangling = dir / L"dangling.bmp", loop = dir / L"loop.bmp";
  t.Compose(dangling);
  EXPECT_EQ(ReportText(t), dangling.wstring() + L" が見つかりません。" + dangling.wstring() + kKeptAfterName);
  ExpectNothingShown(t);
  t.Compose(loop);
  EXPECT_EQ(ReportText(t), loop.wstring() + L" のパスの全部または一部が正しくありません。");
  ExpectNothingShown(t);
}

TEST(Output, AFolderThatKeepsEveryFileHasTheLeftoverNamed) {
  // An append-only folder (chattr +a) holding out.bmp: a new file can be made in it, but neither
  // renamed over another nor deleted, though Wine says that the delete was done.
  const fs::path dir = MadeByTheWrapper(L"append-only");
  if (dir.empty()) GTEST_SKIP();
  const fs::path out = dir / L"out.bmp";
  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"append-only-run"));
  t.ComposeOver(out);
  const std::wstring text = ReportText(t);
  ExpectNothingShown(t);
  std::vector<std::wstring> beside = NamesIn(dir);
  std::erase(beside, std::wstring(L"out.bmp"));
  std::erase(beside, std::wstring(L"made"));
  ASSERT_EQ(beside.size(), 1u) << "the new file, left";
  EXPECT_EQ(beside[0].compare(0, 9, L"~tessaly-"), 0) << Utf8(beside[0]);
  EXPECT_EQ(text, out.wstring() + kAccessDeniedAfterName + out.wstring() + kKeptAfterName + L"作業用の一時ファイル " +
                      (dir / beside[0]).wstring() + L" を削除できませんでした。このファイルは削除してかまいません。");
  EXPECT_EQ(ReadFileBytes(out), kOldContent);
}

TEST(Output, ASaveNeverWidensWhoMayReadTheOutput) {
  // Outputs of modes 644, 600 and 640 (this one owned by another user); the wrapper compares
  // each one's mode and owner after the run with what they were.
  const fs::path dir = MadeByTheWrapper(L"modes");
  if (dir.empty()) GTEST_SKIP();
  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"modes-run"));
  for (const wchar_t* name : {L"m644.bmp", L"m600.bmp", L"m640.bmp"}) {
    SCOPED_TRACE(Utf8(name));
    t.ComposeOver(dir / name);
    ExpectNothingShown(t);
    EXPECT_TRUE(IsComposite(dir / name, Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp")));
  }
  EXPECT_EQ(NamesIn(dir), (std::vector<std::wstring>{L"m600.bmp", L"m640.bmp", L"m644.bmp", L"made"}));
}

TEST(Output, AMissingMaskCannotBeMadeUnderAnotherSpellingOfTheProgramsFolder) {
  // The program copied to drive C:, which Wine keeps in its prefix, so that drive Z: reaches it too.
  wchar_t prefix[MAX_PATH];
  const DWORD prefixLength = ::GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  if (prefixLength == 0 || prefixLength >= MAX_PATH) GTEST_SKIP() << "not under Wine: no Z: form of drive C:";
  const fs::path program = L"C:\\tessaly program copy";
  std::error_code ignored;
  fs::remove_all(program, ignored);
  CopyDist(program);
  fs::remove(program / L"m130.dat");
  wchar_t shortName[MAX_PATH];
  const DWORD shortLength = ::GetShortPathNameW(program.c_str(), shortName, MAX_PATH);
  ASSERT_GT(shortLength, 0u);
  const fs::path byShortName = std::wstring(shortName, shortLength);
  ASSERT_NE(byShortName, program) << "the file system gives no short names";
  const fs::path byZ = WindowsPath(std::wstring(prefix, prefixLength)) + L"\\drive_c\\tessaly program copy";

  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"missing-mask"), program);
  for (const fs::path& folder : {byShortName, byZ}) {
    SCOPED_TRACE(Utf8(folder.wstring()));
    t.Compose(folder / L"m130.dat");
    ExpectNamingMessageAndOk(t.WaitMessage(), (folder / L"m130.dat").wstring(), kProgramFileAfterName,
                             kFileNameCaption);
    ExpectNothingShown(t);
    EXPECT_FALSE(fs::exists(program / L"m130.dat"));
  }
  t.process.Kill();
  fs::remove_all(program, ignored);
}

TEST(Output, AReaderOfTheOutputsNameNeverFindsItMissing) {
  const fs::path dir = FreshWorkDir(L"polled");
  const fs::path out = dir / L"out.bmp";
  WriteFileBytes(out, kOldContent);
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

// Whether bytes are what a save in place that was stopped may leave of an output that held the
// old content: the composite's first bytes, then what the reserve left past them (the rest of the
// old bytes, then zeros up to the new length). Whole, old or new, is among them.
bool PartlyWrittenInPlace(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& composite) {
  if (bytes == kOldContent) return true;
  if (bytes.size() != composite.size()) return false;
  std::size_t at = std::mismatch(bytes.begin(), bytes.end(), composite.begin()).first - bytes.begin();
  for (; at < bytes.size(); ++at)
    if (bytes[at] != (at < kOldContent.size() ? kOldContent[at] : 0)) return false;
  return true;
}

TEST(Output, AKillAtAnyMomentLeavesTheOutputWholeBesideItAndInPlaceAtWorstPartlyWritten) {
  const auto composite =
      ExpectedComposite(Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp"));
  const long long whole = static_cast<long long>(kPictureFileSize);
  // The moments, each a state of the save that the test sees, then a number of looks more. Beside
  // the output: the new file begun, half-written, whole (flushed, closed, renamed in the moments
  // after), gone. In place (an output with a second name): the output at its new length, which
  // the reserve gives it before the first old byte is overwritten, and the writes after it.
  struct Moment {
    const char* label;
    long long size;  // the new file's size to wait for; -1: its being gone again
    int looksAfter;
    bool inPlace = false;
  };
  const Moment moments[] = {{"begun", 1, 0},
                            {"half", whole / 2, 0},
                            {"whole", whole, 0},
                            {"whole, then", whole, 20},
                            {"whole, later", whole, 200},
                            {"renamed", -1, 0},
                            {"in place, reserved", whole, 0, true},
                            {"in place, writing", whole, 20, true},
                            {"in place, later", whole, 200, true}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.label);
    const fs::path dir = FreshWorkDir(L"killed");
    const fs::path out = dir / L"out.bmp", other = dir / L"other.bmp";
    WriteFileBytes(out, kOldContent);
    if (m.inPlace) {
      ASSERT_TRUE(::CreateHardLinkW(other.c_str(), out.c_str(), nullptr));
    }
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
    std::vector<std::wstring> beside = NamesIn(dir);
    std::erase(beside, std::wstring(L"out.bmp"));
    if (m.inPlace) {
      // A kill during the writes may leave the output damaged: the new picture's first part over
      // the old file; its other name shows the same bytes, and nothing is beside it.
      EXPECT_TRUE(PartlyWrittenInPlace(left, composite)) << left.size() << " bytes";
      EXPECT_EQ(ReadFileBytes(other), left);
      EXPECT_EQ(beside, std::vector<std::wstring>{L"other.bmp"});
      continue;
    }
    EXPECT_TRUE(left == kOldContent || left == composite) << left.size() << " bytes, neither picture";
    // A kill may leave the new file behind, as the help says; nothing else.
    EXPECT_LE(beside.size(), 1u);
    for (const std::wstring& name : beside) EXPECT_EQ(name.compare(0, 9, L"~tessaly-"), 0) << Utf8(name);
  }
}
