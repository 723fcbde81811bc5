// tessaly.exe as it opens, and the ways its main dialog ends.
#include <gtest/gtest.h>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

TEST(Startup, MainDialogOpensCentredWithMediumCheckedAndFocusOnCreate) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"opens"));
  EXPECT_EQ(ClassOf(t.dialog), L"#32770");
  LONG style = ::GetWindowLongW(t.dialog, GWL_STYLE);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(::GetWindowLongW(t.dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  POINT c = Centre(WindowRect(t.dialog)), w = Centre(work);
  EXPECT_LE(std::abs(c.x - w.x), 1) << "dialog centre " << c.x << "," << c.y;
  EXPECT_LE(std::abs(c.y - w.y), 1) << "dialog centre " << c.x << "," << c.y;

  ExpectMainDialogAsItOpens(t);
  EXPECT_FALSE(::IsWindowVisible(Item(t.dialog, IDOK)));
  EXPECT_FALSE(::IsWindowVisible(Item(t.dialog, IDCANCEL)));
  EXPECT_EQ(FocusOf(t.dialog), Item(t.dialog, kCreate));
}

TEST(Startup, MainDialogThatCannotBeMadeIsReportedAndTheProgramFails) {
  // A copy of the program without its main dialog's template: the dialog cannot be made, which
  // the program tells with the unexpected-error box, and its exit status says so too.
  const fs::path program = FreshWorkDir(L"no-dialog") / L"program";
  CopyDist(program);
  const fs::path exe = program / L"tessaly.exe";
  // In its place, a template with a control of a class that no one has registered.
  std::vector<WORD> broken = {LOWORD(WS_POPUP), HIWORD(WS_POPUP), 0, 0, 1, 0, 0, 100, 50, 0, 0, 0};
  broken.insert(broken.end(), {LOWORD(WS_CHILD), HIWORD(WS_CHILD), 0, 0, 0, 0, 10, 10, 1});
  for (wchar_t c : std::wstring(L"NoSuchClass")) broken.push_back(c);
  broken.insert(broken.end(), {0, 0, 0});
  HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
  ASSERT_NE(update, nullptr);
  ASSERT_TRUE(::UpdateResourceW(update, RT_DIALOG, MAKEINTRESOURCEW(IDD_COMPOSER),
                                MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), broken.data(),
                                DWORD(broken.size() * sizeof(WORD))));
  ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));

  Process p = Process::Start(exe, program);
  MessageBoxInfo box = WaitMessageBox(p.Id(), nullptr);
  EXPECT_EQ(box.caption, L"tessaly");
  EXPECT_EQ(box.text, L"予期しないエラーが発生したため、操作を中止しました。");
  EXPECT_TRUE(ShowsStopIcon(box));
  AnswerMessageBox(box, IDOK);
  EXPECT_NE(p.WaitExit(), 0u);
}

TEST(Startup, EnterRunsCreateAsTheDialogOpens) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"enter"));
  PressKeys(t.dialog, {VK_RETURN});
  ExpectMessageAndOk(t.WaitMessage(), kNoBackground, kErrorCaption);
  EXPECT_TRUE(t.process.Running());
}

TEST(Startup, WholeTemplateShowsBelowTheMenuBar) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"template"));
  RECT client = ClientRectOnScreen(t.dialog);
  // Dialog units of this dialog, from the radio buttons placed 30 units apart (5 and 35).
  RECT large = WindowRect(Item(t.dialog, kLarge)), small = WindowRect(Item(t.dialog, kSmall));
  double pixelsPerUnit = (small.top - large.top) / 30.0;
  ASSERT_GT(pixelsPerUnit, 0.5);
  // The template is 53 units high: every control lies inside the client area, which holds it all,
  // also where the menu bar has wrapped onto a second line.
  EXPECT_GE(client.bottom - client.top, int(53 * pixelsPerUnit) - 1)
      << "client height " << client.bottom - client.top << ", " << pixelsPerUnit << " pixels per unit";
  for (int id : {kCreate, kLarge, kMedium, kSmall}) {
    RECT r = WindowRect(Item(t.dialog, id));
    EXPECT_TRUE(r.left >= client.left && r.right <= client.right && r.top >= client.top && r.bottom <= client.bottom)
        << "control " << id << " is cut off: " << r.top << ".." << r.bottom << " in " << client.top << ".."
        << client.bottom;
  }
  EXPECT_GT(client.top - WindowRect(t.dialog).top, ::GetSystemMetrics(SM_CYCAPTION)) << "no menu bar";
}

TEST(Startup, BackgroundIsTheProgramsColourOnTheScreenshot) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"colour"));
  BringToFront(t.dialog);
  Image shot = Screenshot(t.dialog, L"main-dialog");
  RECT outer = WindowRect(t.dialog), client = ClientRectOnScreen(t.dialog);
  // Right of every control, and below the radio buttons' row of 大; and inside each radio button,
  // right of its text, where the button paints its own background in the colour the dialog gives.
  std::vector<POINT> samples = {POINT{client.right - 6, client.bottom - 6}, POINT{client.right - 6, client.top + 6}};
  for (int id : {kLarge, kMedium, kSmall}) {
    RECT r = WindowRect(Item(t.dialog, id));
    samples.push_back(POINT{r.right - 2, (r.top + r.bottom) / 2});  // 中 and 小 end 3 pixels before it
  }
  for (POINT p : samples) {
    std::uint32_t c = shot.At(p.x - outer.left, p.y - outer.top);
    EXPECT_EQ(Red(c), 153) << p.x << "," << p.y;
    EXPECT_EQ(Green(c), 102) << p.x << "," << p.y;
    EXPECT_EQ(Blue(c), 0) << p.x << "," << p.y;
  }
}

// The ways a person ends the dialog, and with it the program.
struct Ending {
  const char* name;
  void (*act)(Tessaly&);
};

class StartupEnds : public testing::TestWithParam<Ending> {};

TEST_P(StartupEnds, ProgramEnds) {
  Tessaly t = Tessaly::Start(FreshWorkDir(Wide(GetParam().name)));
  GetParam().act(t);
  EXPECT_EQ(t.process.WaitExit(), 0u);  // ended as asked, not by a fault
}

void EnterAfterClickOn(Tessaly& t, int button) {
  t.Click(button);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(t.dialog) == Item(t.dialog, button); }, 5000));
  EXPECT_TRUE(IsChecked(t.dialog, button));
  PressKeys(t.dialog, {VK_RETURN});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StartupEnds,
    testing::Values(Ending{"Esc", [](Tessaly& t) { PressKeys(t.dialog, {VK_ESCAPE}); }},
                    Ending{"AltF4", [](Tessaly& t) { PressChord(t.dialog, {VK_MENU}, VK_F4); }},
                    Ending{"CloseRequest", [](Tessaly& t) { ::PostMessageW(t.dialog, WM_CLOSE, 0, 0); }},
                    Ending{"CloseBox", [](Tessaly& t) { PostSysCommand(t.dialog, SC_CLOSE); }},
                    Ending{"EnterAfterLarge", [](Tessaly& t) { EnterAfterClickOn(t, kLarge); }},
                    Ending{"EnterAfterSmall", [](Tessaly& t) { EnterAfterClickOn(t, kSmall); }}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });
