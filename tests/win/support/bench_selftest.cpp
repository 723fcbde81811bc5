// The bench on its own small program (probe.exe, beside this test): if these fail, the driving
// helpers or Wine's set-up are at fault, not tessaly.
#include <gtest/gtest.h>

#include "probe/probe.h"
#include "winbench.h"

using namespace winbench;
namespace fs = std::filesystem;

namespace {

fs::path ProbeExe() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / L"probe.exe";
}

struct Probe {
  Process process;
  HWND dialog = nullptr;
};

Probe StartProbe(const fs::path& cwd) {
  Probe p;
  p.process = Process::Start(ProbeExe(), cwd);
  WindowQuery q;
  q.pid = p.process.Id();
  q.cls = L"#32770";
  q.caption = L"プローブ";
  p.dialog = WaitWindow(q);
  return p;
}

}  // namespace

TEST(Bench, WindowTextsStatesAndKeys) {
  fs::path dir = FreshWorkDir(L"keys");
  Probe p = StartProbe(dir);
  EXPECT_EQ(ItemText(p.dialog, IDC_BOX), L"箱");
  EXPECT_TRUE(IsChecked(p.dialog, IDC_TWO));
  EXPECT_FALSE(IsChecked(p.dialog, IDC_ONE));
  EXPECT_EQ(FocusOf(p.dialog), Item(p.dialog, IDC_BOX));

  // A real mouse click moves the check and the focus; then Esc ends the dialog.
  Click(Item(p.dialog, IDC_ONE));
  ASSERT_TRUE(WaitFor([&] { return IsChecked(p.dialog, IDC_ONE); }, 5000));
  EXPECT_EQ(FocusOf(p.dialog), Item(p.dialog, IDC_ONE));
  PressKeys(p.dialog, {VK_ESCAPE});
  EXPECT_EQ(p.process.WaitExit(), DWORD(PROBE_EXIT_CANCEL));
}

TEST(Bench, EnterReachesTheDefaultButton) {
  Probe p = StartProbe(FreshWorkDir(L"enter"));
  Click(Item(p.dialog, IDC_TWO));
  PressKeys(p.dialog, {VK_RETURN});
  EXPECT_EQ(p.process.WaitExit(), DWORD(PROBE_EXIT_OK));
}

TEST(Bench, AltF4EndsAndMenuAccessKeysWork) {
  Probe p = StartProbe(FreshWorkDir(L"alt"));
  PressChord(p.dialog, {VK_MENU}, 'B');  // the menu bar's 箱(&B)
  MessageBoxInfo box = WaitMessageBox(p.process.Id(), p.dialog);
  EXPECT_EQ(box.caption, L"probe");
  AnswerMessageBox(box, IDOK);
  PressChord(p.dialog, {VK_MENU}, VK_F4);
  EXPECT_EQ(p.process.WaitExit(), DWORD(PROBE_EXIT_CANCEL));
}

bool Down(WORD key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; }

// The key's release, sent through the input as the display driver's own is, and read by window's
// thread.
void LetGoOf(WORD key, HWND window) {
  INPUT up{};
  up.type = INPUT_KEYBOARD;
  up.ki.wVk = key;
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  if (::SendInput(1, &up, sizeof up) != 1) throw BenchError("SendInput refused the key's release");
  Sync(window);
}

TEST(Bench, AChordHeldThroughAFocusChangeIsPressedAgainAfterTheDisplayLetItGo) {
  // The focus moves to another program's window and back while Alt is held by the input: the
  // display's news of it, read by the windows' threads, lets Alt go (the display never saw it
  // down). The chord sees that and presses Alt again, and Alt+F4 still ends the probe.
  Probe p = StartProbe(FreshWorkDir(L"chord-focus"));
  Probe other = StartProbe(FreshWorkDir(L"chord-focus-other"));
  std::vector<bool> heldAfterTheFocusChange;
  int presses = 0;
  PressChord(p.dialog, {VK_MENU}, VK_F4, [&] {
    if (++presses > 1) return;
    BringToFront(other.dialog);
    BringToFront(p.dialog);
    heldAfterTheFocusChange.push_back(Down(VK_MENU));
  });
  EXPECT_EQ(p.process.WaitExit(), DWORD(PROBE_EXIT_CANCEL));
  EXPECT_EQ(heldAfterTheFocusChange, std::vector<bool>{false}) << "the display let Alt go";
  EXPECT_EQ(presses, 2);
  PressKeys(other.dialog, {VK_ESCAPE});
  EXPECT_EQ(other.process.WaitExit(), DWORD(PROBE_EXIT_CANCEL));
}

TEST(Bench, AChordWhoseModifierIsLetGoFromOutsideIsPressedAgain) {
  // The key-up comes as the display driver's does, through the input: whatever lets the modifier
  // go, the chord is sent with it held.
  Probe p = StartProbe(FreshWorkDir(L"chord-let-go"));
  int presses = 0;
  PressChord(p.dialog, {VK_MENU}, VK_F4, [&] {
    if (++presses > 1) return;
    LetGoOf(VK_MENU, p.dialog);
    EXPECT_FALSE(Down(VK_MENU));
  });
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(p.process.WaitExit(), DWORD(PROBE_EXIT_CANCEL));
}

TEST(Bench, AChordWhoseModifierIsAlwaysLetGoFailsSayingSoAndSendsNoKey) {
  // Shift+Esc: Esc, alone or with Shift, would end the probe. (Alt let go alone would open the
  // menu bar.)
  Probe p = StartProbe(FreshWorkDir(L"chord-never-held"));
  int presses = 0;
  try {
    PressChord(p.dialog, {VK_SHIFT}, VK_ESCAPE, [&] {
      ++presses;
      LetGoOf(VK_SHIFT, p.dialog);
    });
    ADD_FAILURE() << "PressChord did not notice that Shift was let go";
  } catch (const BenchError& e) {
    EXPECT_NE(std::string(e.what()).find("was let go"), std::string::npos) << e.what();
  }
  EXPECT_EQ(presses, kChordPresses);
  EXPECT_FALSE(Down(VK_SHIFT)) << "left held";
  Sync(p.dialog);
  EXPECT_TRUE(p.process.Running()) << "Esc was sent";
  PressKeys(p.dialog, {VK_ESCAPE});
  EXPECT_EQ(p.process.WaitExit(), DWORD(PROBE_EXIT_CANCEL));
}

TEST(Bench, AProcessIsToldFromItsParent) {
  Probe p = StartProbe(FreshWorkDir(L"parent"));
  EXPECT_TRUE(DescendsFrom(p.process.Id(), ::GetCurrentProcessId()));
  EXPECT_FALSE(DescendsFrom(::GetCurrentProcessId(), p.process.Id()));
}

TEST(Bench, MessageBoxIsReadAndAnswered) {
  Probe p = StartProbe(FreshWorkDir(L"box"));
  PostCommand(p.dialog, IDC_BOX);
  MessageBoxInfo box = WaitMessageBox(p.process.Id(), p.dialog);
  EXPECT_EQ(box.caption, L"probe");
  EXPECT_EQ(box.text, L"停止の知らせ");
  EXPECT_TRUE(box.hasIcon);
  EXPECT_TRUE(ShowsStopIcon(box));
  ASSERT_EQ(box.buttonIds, std::vector<int>{IDOK});
  Screenshot(box.window, L"bench-probe-messagebox");
  AnswerMessageBox(box, IDOK);
  EXPECT_TRUE(OtherVisibleWindows(p.process.Id(), p.dialog).empty());
}

TEST(Bench, SaveDialogTakesATypedPathAndAsksBeforeOverwriting) {
  fs::path dir = FreshWorkDir(L"ソフト");
  fs::path out = dir / L"出力.bmp";
  Probe p = StartProbe(dir);

  PostCommand(p.dialog, IDC_SAVE);
  HWND save = WaitFileDialog(p.process.Id(), p.dialog);
  EXPECT_EQ(FileDialogFilters(save), std::vector<std::wstring>{L"BMP File"});
  ChooseFile(save, out);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }));
  Sync(p.dialog);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(out) && fs::file_size(out) == 5; }));

  // Again on the same name: the dialog asks, Yes goes on and the file is written again.
  fs::remove(out);
  WriteFileBytes(out, {1, 2, 3});
  PostCommand(p.dialog, IDC_SAVE);
  save = WaitFileDialog(p.process.Id(), p.dialog);
  ChooseFile(save, out);
  MessageBoxInfo question = WaitMessageBox(p.process.Id(), save);
  EXPECT_EQ(question.buttonIds, (std::vector<int>{IDYES, IDNO})) << Utf8(question.text);
  AnswerMessageBox(question, IDYES);
  ASSERT_TRUE(WaitFor([&] { return fs::file_size(out) == 5; }));

  // Cancel writes nothing.
  fs::remove(out);
  PostCommand(p.dialog, IDC_SAVE);
  CancelFileDialog(WaitFileDialog(p.process.Id(), p.dialog));
  Sync(p.dialog);
  EXPECT_FALSE(fs::exists(out));
}

TEST(Bench, CaptureReadsTheDialogColourAndSavesAPng) {
  Probe p = StartProbe(FreshWorkDir(L"capture"));
  Image shot = Screenshot(p.dialog, L"bench-probe");
  RECT client = ClientRectOnScreen(p.dialog), outer = WindowRect(p.dialog);
  // A point of the client area right of every control.
  std::uint32_t c = shot.At(client.right - 4 - outer.left, client.bottom - 4 - outer.top);
  EXPECT_EQ(Red(c), 153);
  EXPECT_EQ(Green(c), 102);
  EXPECT_EQ(Blue(c), 0);
  auto png = ReadFileBytes(ScreenshotDir() / L"bench-probe.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  // The file decodes to the capture itself, pixel for pixel.
  Image saved = LoadPng(ScreenshotDir() / L"bench-probe.png");
  ASSERT_EQ(saved.width, shot.width);
  ASSERT_EQ(saved.height, shot.height);
  EXPECT_TRUE(saved.pixels == shot.pixels);
}

TEST(Bench, ScreenshotsWaitUntilTheControlsHavePainted) {
  // A control asked to repaint by a program that cannot paint now (its thread held still) is
  // seen to await its paint, and the wait ends once the program has painted it.
  Probe p = StartProbe(FreshWorkDir(L"painted"));
  HWND control = ::GetWindow(p.dialog, GW_CHILD);
  while (control != nullptr && !::IsWindowVisible(control)) control = ::GetWindow(control, GW_HWNDNEXT);
  ASSERT_NE(control, nullptr) << "a visible control";
  HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(p.dialog, nullptr));
  ASSERT_NE(thread, nullptr);
  WaitPainted(p.dialog);
  EXPECT_FALSE(AwaitsPaint(p.dialog));
  ASSERT_NE(::SuspendThread(thread), DWORD(-1));
  ::InvalidateRect(control, nullptr, TRUE);
  EXPECT_TRUE(AwaitsPaint(p.dialog)) << "the control has not painted";
  ::ResumeThread(thread);
  ::CloseHandle(thread);
  WaitPainted(p.dialog);
  EXPECT_FALSE(AwaitsPaint(p.dialog));
}

TEST(Bench, RunBesideEndsWhatHereShowsWhenThereFails) {
  // there fails before it answers the box that here shows: the box is closed for it, and the
  // failure is thrown here.
  try {
    RunBeside([] { ::MessageBoxW(nullptr, L"ここ", L"RunBeside", MB_OK); }, [] { throw BenchError("there failed"); });
    ADD_FAILURE() << "RunBeside returned without the failure of there";
  } catch (const BenchError& e) {
    EXPECT_STREQ(e.what(), "there failed");
  }
}

TEST(Bench, RunBesideWaitsForThereWhenHereFails) {
  // there is still at work when here fails: RunBeside returns (throws) only after there has ended,
  // so that nothing there writes to outlives it.
  bool thereEnded = false;
  try {
    RunBeside([] { throw BenchError("here failed"); }, [&] {
      ::Sleep(500);  // still at work as here fails
      thereEnded = true;
    });
    ADD_FAILURE() << "RunBeside returned without the failure of here";
  } catch (const BenchError& e) {
    EXPECT_STREQ(e.what(), "here failed");
  }
  EXPECT_TRUE(thereEnded);
}
