// The main dialog's commands on the real tessaly.exe: the composite, the refusals, the file errors,
// the cancels, closing, help, and the data files found beside the executable.
#include <gtest/gtest.h>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;


TEST(Commands, CompositeUsesTheSizeCheckedWhenCreateIsPressed) {
  fs::path dir = FreshWorkDir(L"composite");
  Tessaly t = Tessaly::Start(dir);

  t.Click(kLarge);
  HWND open = t.OpenLoadDialog(kLoadBackground);
  EXPECT_EQ(FileDialogFilters(open), std::vector<std::wstring>{L"BMP File 1"});
  ChooseFile(open, Picture(L"background.bmp"));
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(open); }));
  t.Click(kMedium);
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  ExpectNothingShown(t);

  struct Run {
    int size;
    const wchar_t* typed;   // the name typed into the save dialog
    const wchar_t* written;
  };
  // 小 first: neither size checked at the loads. A name without extension gets ".bmp".
  for (Run run : {Run{kSmall, L"small", L"small.bmp"}, Run{kLarge, L"large.bmp", L"large.bmp"},
                  Run{kMedium, L"medium.bmp", L"medium.bmp"}}) {
    SCOPED_TRACE(Utf8(run.written));
    t.Click(run.size);
    if (run.size == kSmall) {
      HWND save = t.OpenSaveDialog();
      EXPECT_EQ(FileDialogFilters(save), std::vector<std::wstring>{L"BMP File"});
      ChooseFile(save, dir / run.typed);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }));
      Sync(t.dialog, 120000);
    } else {
      t.Compose(dir / run.typed);
    }
    EXPECT_TRUE(IsComposite(dir / run.written,
                            Picture(L"background.bmp"), MaskOf(DistDir(), run.size), Picture(L"insert.bmp")));
    ExpectNothingShown(t);
  }
}

// A refusal: the pictures loaded, the message that refuses the last of them (if any), and what
// "作成" says afterwards.
struct Refusal {
  const char* name;
  const wchar_t* background;  // picture loaded as background, or nullptr
  const wchar_t* insert;      // picture loaded as insert, or nullptr
  const wchar_t* loadText;    // message refusing the last picture loaded, or nullptr
  const wchar_t* loadCaption;
  const wchar_t* createText;  // message of "作成" afterwards
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NoSaveDialog) {
  const Refusal& r = GetParam();
  Tessaly t = Tessaly::Start(FreshWorkDir(Wide(r.name)));
  std::vector<std::pair<int, const wchar_t*>> loads;
  if (r.background) loads.emplace_back(kLoadBackground, r.background);
  if (r.insert) loads.emplace_back(kLoadInsert, r.insert);
  for (std::size_t i = 0; i < loads.size(); ++i) {
    t.Load(loads[i].first, Picture(loads[i].second));
    if (r.loadText && i + 1 == loads.size()) {
      MessageBoxInfo box = t.WaitMessage();
      Screenshot(box.window, L"validation-" + Wide(r.name));
      ExpectMessageAndOk(box, r.loadText, r.loadCaption);
    }
    ExpectNothingShown(t);
  }
  t.Click(kCreate);
  ExpectMessageAndOk(t.WaitMessage(), r.createText, kErrorCaption);
  // The command has ended after the message: no save dialog, not even a hidden one.
  Sync(t.dialog);
  WindowQuery anyDialog;
  anyDialog.pid = t.Pid();
  anyDialog.cls = L"#32770";
  anyDialog.except = t.dialog;
  anyDialog.visible = false;
  EXPECT_TRUE(FindWindows(anyDialog).empty()) << "a dialog came after the message";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    testing::Values(
        Refusal{"NothingLoaded", nullptr, nullptr, nullptr, nullptr, kNoBackground},
        Refusal{"OnlyBackground", L"background.bmp", nullptr, nullptr, nullptr, kNoInsert},
        Refusal{"Depth32Background", L"depth32.bmp", nullptr, kWrongDepth, kFormatCaption, kNoBackground},
        Refusal{"Depth8Insert", L"background.bmp", L"depth8.bmp", kWrongDepth, kFormatCaption, kNoInsert},
        Refusal{"Size629Background", L"size629.bmp", nullptr, kWrongSize, kSizeCaption, kNoBackground}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(Commands, RefusedOrFailedPickKeepsTheAcceptedInsert) {
  fs::path dir = FreshWorkDir(L"keeps");
  Tessaly t = Tessaly::StartLoaded(dir, DistDir(), Picture(L"background.bmp"), Picture(L"insert2.bmp"));
  t.Load(kLoadInsert, Picture(L"depth8.bmp"));
  ExpectMessageAndOk(t.WaitMessage(), kWrongDepth, kFormatCaption);
  fs::path missing = dir / L"ない.bmp";
  t.Load(kLoadInsert, missing);
  ExpectReportNaming(t, missing);

  t.Compose(dir / L"out.bmp");
  EXPECT_TRUE(IsComposite(dir / L"out.bmp",
                          Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert2.bmp")));
}

TEST(Commands, TypedNameThatDoesNotExistIsReported) {
  fs::path dir = FreshWorkDir(L"notfound");
  Tessaly t = Tessaly::Start(dir);
  fs::path missing = dir / L"存在しない.bmp";
  t.Load(kLoadBackground, missing);
  ExpectReportNaming(t, missing, L"file-error-report");
  t.Click(kCreate);
  ExpectMessageAndOk(t.WaitMessage(), kNoBackground, kErrorCaption);
}

TEST(Commands, MissingMaskIsReportedAndNoOutputMade) {
  fs::path dir = FreshWorkDir(L"nomask");
  fs::path program = dir / L"program";
  CopyDist(program);
  fs::remove(program / L"m150.dat");
  Tessaly t = Tessaly::StartLoaded(dir, program);
  t.Compose(dir / L"out.bmp");
  ExpectReportNaming(t, program / L"m150.dat");
  EXPECT_FALSE(fs::exists(dir / L"out.bmp"));
}

TEST(Commands, SameFileAsBackgroundAndInsertIsASharingViolationAndNoOutputMade) {
  // Each input is held open for the program alone while the run reads it: the second opening of
  // the one file fails as another program's would.
  fs::path dir = FreshWorkDir(L"same-file");
  Tessaly t = Tessaly::StartLoaded(dir, DistDir(), Picture(L"background.bmp"), Picture(L"background.bmp"));
  t.Compose(dir / L"out.bmp");
  ExpectReportNaming(t, Picture(L"background.bmp"), nullptr, L" は使用中のため、アクセスできません（共有違反）。");
  EXPECT_FALSE(fs::exists(dir / L"out.bmp"));
}

TEST(Commands, OpenDialogListsOnlyBmpFilesAndHasNoReadOnlyBox) {
  // The program's current folder, shown first, and gone into again by its name: two pictures and
  // a text file, nothing else.
  const fs::path folder = FreshWorkDir(L"listed");
  PutPicture(folder / L"background.bmp", L"background.bmp");
  PutPicture(folder / L"insert.bmp", L"insert.bmp");
  WriteFileBytes(folder / L"notes.txt", {'x'});
  Tessaly t = Tessaly::Start(folder);
  for (int command : {kLoadBackground, kLoadInsert}) {
    SCOPED_TRACE(command);
    HWND open = t.OpenLoadDialog(command);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(open, chx1))) << "a read-only check box shows";
    const HWND shownFirst = FileDialogView(open);
    ASSERT_NE(shownFirst, nullptr) << "the dialog shows no folder";
    ChooseFile(open, folder);  // a folder's name: the dialog goes into it and stays
    // Gone into: the view of the folder shown first is replaced by one of the folder typed.
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(shownFirst) && FileDialogView(open) != nullptr; }))
        << "the dialog did not go into the folder";
    // The view fills its list as it reads the folder: the count is waited for, then read again
    // once the dialog has painted, when a file listed late would be in it.
    EXPECT_TRUE(WaitFor([&] { return FileDialogListCount(open) == 2; }))
        << "not the two pictures listed, but " << FileDialogListCount(open) << " files";
    WaitPainted(open);
    EXPECT_EQ(FileDialogListCount(open), 2) << "not only the two pictures listed";
    CancelFileDialog(open);
    ExpectNothingShown(t);
  }
}

TEST(Commands, CancelOnEachFileDialogWritesAndShowsNothing) {
  fs::path dir = FreshWorkDir(L"cancel");
  Tessaly t = Tessaly::Start(dir);
  CancelFileDialog(t.OpenLoadDialog(kLoadBackground));
  ExpectNothingShown(t);
  CancelFileDialog(t.OpenLoadDialog(kLoadInsert));
  ExpectNothingShown(t);
  t.Click(kCreate);
  ExpectMessageAndOk(t.WaitMessage(), kNoBackground, kErrorCaption);

  t.Load(kLoadBackground, Picture(L"background.bmp"));
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  CancelFileDialog(t.OpenSaveDialog());
  ExpectNothingShown(t);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(Commands, CloseCommandEndsWithStatusZeroWithPicturesLoaded) {
  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"close"));
  t.Menu(kExitCommand);
  EXPECT_EQ(t.process.WaitExit(), 0u);
}

TEST(Commands, HelpCommandAndF1OpenTheHelpViewerAndF1WithShiftOrCtrlDoesNot) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"help"));
  struct Way {
    const char* name;
    bool menu;      // the menu command; otherwise F1
    WORD modifier;  // held with F1, or 0
    bool opens;
  };
  for (const Way& way : {Way{"Shift+F1", false, VK_SHIFT, false}, Way{"Ctrl+F1", false, VK_CONTROL, false},
                         Way{"menu", true, 0, true}, Way{"F1", false, 0, true}}) {
    SCOPED_TRACE(way.name);
    auto before = ProcessesNamed(L"hh.exe");
    if (way.menu)
      t.Menu(kHelp);
    else if (way.modifier)
      PressChord(t.dialog, {way.modifier}, VK_F1);
    else
      PressKeys(t.dialog, {VK_F1});
    if (way.opens) {
      ExpectHelpViewerOn(t, before, DistDir() / L"テサリー.chm");
    } else {
      Sync(t.dialog);  // the key has been handled: a viewer it started would have its process now
      EXPECT_EQ(ProcessesNamed(L"hh.exe"), before);
    }
    ExpectNothingShown(t);
  }
}

TEST(Commands, DataFilesComeFromTheExecutablesFolderNamedSofuto) {
  // ソ ends in a byte of the backslash's value in code page 932. The small mask of this copy is
  // one of the test's own, so the composite shows which file was read.
  fs::path dir = FreshWorkDir(L"sofuto");
  fs::path program = dir / L"ソフト";
  CopyDist(program);
  auto mask = ReadFileBytes(program / L"m130.dat");
  for (std::size_t at = 54; at < mask.size(); ++at) mask[at] = std::uint8_t(at * 7);
  WriteFileBytes(program / L"m130.dat", mask);
  fs::path elsewhere = dir / L"elsewhere";
  fs::create_directories(elsewhere);

  Tessaly t = Tessaly::StartLoaded(elsewhere, program);
  t.Click(kSmall);
  t.Compose(elsewhere / L"out.bmp");
  EXPECT_TRUE(IsComposite(elsewhere / L"out.bmp",
                          Picture(L"background.bmp"), program / L"m130.dat", Picture(L"insert.bmp")));
}

TEST(Commands, PictureChangedAfterItWasChosenIsToldAndTheOutputKept) {
  // A background replaced by a 32-bit picture, or cut to 20 bytes, after it was accepted; an
  // insert replaced by one of 630 x 629. The output there before keeps its bytes; the slot keeps
  // its path, so once the file is put right "作成" works again.
  fs::path dir = FreshWorkDir(L"changed");
  const fs::path background = dir / L"背景.bmp", insert = dir / L"挿入.bmp", out = dir / L"out.bmp";
  fs::copy_file(Picture(L"background.bmp"), background);
  fs::copy_file(Picture(L"insert.bmp"), insert);
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  WriteFileBytes(out, old);
  auto bg20 = ReadFileBytes(background);
  bg20.resize(20);

  Tessaly t = Tessaly::StartLoaded(dir, DistDir(), background, insert);
  struct Change {
    const char* label;
    fs::path file;
    std::vector<std::uint8_t> bytes;
    const wchar_t* screenshot;
  };
  for (const Change& c : {Change{"32-bit background", background, ReadFileBytes(Picture(L"depth32.bmp")), L"picture-changed"},
                          Change{"background cut to 20 bytes", background, bg20, nullptr},
                          Change{"630 x 629 insert", insert, ReadFileBytes(Picture(L"size629.bmp")), nullptr}}) {
    SCOPED_TRACE(c.label);
    const auto good = ReadFileBytes(c.file);
    WriteFileBytes(c.file, c.bytes);
    t.ComposeOver(out);
    MessageBoxInfo box = t.WaitMessage();
    if (c.screenshot) Screenshot(box.window, c.screenshot);
    ExpectNamingMessageAndOk(box, c.file.wstring(), kPictureChangedAfterName, kPictureChangedCaption);
    ExpectNothingShown(t);
    EXPECT_EQ(ReadFileBytes(out), old);
    WriteFileBytes(c.file, good);
  }
  t.ComposeOver(out);
  EXPECT_TRUE(IsComposite(out, background, MaskOf(DistDir(), kMedium), insert));
}

namespace {

// The cursor the system shows now, as a handle of the process that set it (Wine gives no other
// process a way to read its shape, so cursors are told apart by their handles).
HCURSOR ShownCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// Rests the pointer at p and gives the cursor once the window under it has set its own: the same
// cursor in three reads, each after the program has read its messages again.
HCURSOR RestPointerAt(const Tessaly& t, POINT p) {
  RestPointer(p);
  HCURSOR shown = nullptr;
  int steady = 0;
  const bool rested = WaitFor([&] {
    Sync(t.dialog);
    const HCURSOR read = ShownCursor();
    steady = read == shown ? steady + 1 : 0;
    shown = read;
    return steady >= 2;
  });
  EXPECT_TRUE(rested) << "the cursor did not settle with the pointer at " << p.x << "," << p.y;
  return shown;
}

}  // namespace

TEST(Commands, LoadCommandsShowTheBusyCursorUntilThePointerMoves) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"busy-cursor"));
  const RECT main = WindowRect(t.dialog);
  const POINT onCaption{main.left + 10, main.top + 10};  // where the file dialog does not come
  for (int command : {kLoadBackground, kLoadInsert}) {
    SCOPED_TRACE(command);
    RestPointerAt(t, POINT{onCaption.x + 1, onCaption.y});
    const HCURSOR own = RestPointerAt(t, onCaption);
    ASSERT_NE(own, nullptr);
    HWND open = t.OpenLoadDialog(command);
    ASSERT_EQ(::WindowFromPoint(onCaption), t.dialog) << "the file dialog came under the pointer";
    // Raised when the command starts; nothing lowers it while the dialog is up. (That it is the
    // hourglass is read in the dialog's own process, tests/win/app.)
    EXPECT_NE(ShownCursor(), own) << "no busy cursor over the main dialog";
    CancelFileDialog(open);
    // The main dialog's own cursor comes back as soon as the pointer moves.
    RestPointerAt(t, POINT{onCaption.x + 1, onCaption.y});
    EXPECT_TRUE(WaitFor([&] { return ShownCursor() == own; })) << "the busy cursor stayed after the pointer moved";
  }
}
