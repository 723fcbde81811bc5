// The About box, the minimised window and the version block of tessaly.exe.
#include <gtest/gtest.h>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

namespace {

void ExpectAboutBox(const Tessaly& t, HWND about) {
  EXPECT_EQ(::GetWindow(about, GW_OWNER), t.dialog);
  EXPECT_FALSE(::IsWindowEnabled(t.dialog)) << "not modal";
  POINT a = Centre(WindowRect(about)), m = Centre(WindowRect(t.dialog));
  EXPECT_LE(std::abs(a.x - m.x), 1) << a.x << " vs " << m.x;
  EXPECT_LE(std::abs(a.y - m.y), 1) << a.y << " vs " << m.y;
  Statics s = StaticsOf(about);
  EXPECT_EQ(s.icons, 1);
  ASSERT_EQ(s.texts.size(), 2u);
  EXPECT_EQ(s.texts[0], L"tessaly Version 1.0");
  EXPECT_EQ(s.texts[1], L"(C) 2026 tessaly の作者");
  EXPECT_EQ(ItemText(about, IDOK), L"OK");
  EXPECT_EQ(FocusOf(about), Item(about, IDOK));
}

std::wstring VersionString(const std::vector<std::uint8_t>& block, const wchar_t* name) {
  std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  void* value = nullptr;
  UINT len = 0;
  if (!::VerQueryValueW(block.data(), key.c_str(), &value, &len)) return L"<missing>";
  return std::wstring(static_cast<const wchar_t*>(value), len ? len - 1 : 0);
}

RECT WorkArea() {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

::testing::AssertionResult Inside(const RECT& box, const RECT& area) {
  if (box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the box (" << box.left << "," << box.top << ")-(" << box.right << ","
                                       << box.bottom << ") leaves the work area (" << area.left << "," << area.top
                                       << ")-(" << area.right << "," << area.bottom << ")";
}

// Ends the About box with Esc, as a person would, and waits for it to go.
void EndAboutBox(HWND about) {
  PressKeys(about, {VK_ESCAPE});
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
}

}  // namespace

TEST(About, SystemMenuItemOpensTheAboutBoxAndOkEndsIt) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"sysmenu"));
  HWND about = OpenAboutBySystemMenu(t, L"system-menu");
  ExpectAboutBox(t, about);
  Screenshot(about, L"about-box");
  ClickButton(about, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
  EXPECT_TRUE(::IsWindowEnabled(t.dialog));
  EXPECT_TRUE(t.process.Running());
}

TEST(About, SystemCommandsDifferingInTheLowFourBitsOpenItAndEscEndsIt) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"syscommand"));
  for (WPARAM command : {WPARAM{0x0010}, WPARAM{0x0013}, WPARAM{0x001F}}) {
    SCOPED_TRACE(command);
    PostSysCommand(t.dialog, command);
    HWND about = WaitAbout(t);
    ExpectAboutBox(t, about);
    EndAboutBox(about);
    EXPECT_TRUE(t.process.Running());
  }
}

// Where the About box opens, for each place of the main dialog that owns it: centred on it when it
// lies on the screen; whole within the work area when it lies mostly off it; centred in the work
// area when it is minimised.
enum class AboutPlace { centredOnOwner, withinWorkArea, centredInWorkArea };

struct OwnerPlacement {
  const char* label;
  // Places the main dialog (of size w x h, in the work area work); nullptr: minimises it.
  POINT (*at)(const RECT& work, int w, int h);
  AboutPlace expected;
  const wchar_t* screenshot;
};

TEST(About, AboutBoxPlacedForEachPlaceOfTheMainDialog) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"placed"));
  const RECT work = WorkArea(), main = WindowRect(t.dialog);
  const int w = main.right - main.left, h = main.bottom - main.top;
  const OwnerPlacement placements[] = {
      {"near the screen's top-left corner", [](const RECT&, int, int) { return POINT{8, 8}; },
       AboutPlace::centredOnOwner, nullptr},
      {"near the screen's bottom-right corner",
       [](const RECT&, int w, int h) {
         return POINT{::GetSystemMetrics(SM_CXSCREEN) - w - 8, ::GetSystemMetrics(SM_CYSCREEN) - h - 48};
       },
       AboutPlace::centredOnOwner, nullptr},
      {"two thirds past the bottom-right corner",
       [](const RECT& work, int w, int h) { return POINT{work.right - w / 3, work.bottom - h / 3}; },
       AboutPlace::withinWorkArea, L"about-box-bottom-right"},
      {"two thirds past the top-left corner",
       [](const RECT& work, int w, int h) { return POINT{work.left - 2 * w / 3, work.top - 2 * h / 3}; },
       AboutPlace::withinWorkArea, L"about-box-top-left"},
      {"minimised", nullptr, AboutPlace::centredInWorkArea, nullptr},
  };
  for (const OwnerPlacement& p : placements) {
    SCOPED_TRACE(p.label);
    if (p.at) {
      const POINT to = p.at(work, w, h);
      ::SetWindowPos(t.dialog, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ASSERT_TRUE(WaitFor([&] { return WindowRect(t.dialog).left == to.x; }));
    } else {
      ::ShowWindow(t.dialog, SW_MINIMIZE);
      ASSERT_TRUE(WaitFor([&] { return ::IsIconic(t.dialog) != FALSE; }));
    }
    PostSysCommand(t.dialog, 0x0010);
    HWND about = WaitAbout(t);
    switch (p.expected) {
      case AboutPlace::centredOnOwner:
        ExpectAboutBox(t, about);
        break;
      case AboutPlace::withinWorkArea:
        EXPECT_TRUE(Inside(WindowRect(about), work));
        break;
      case AboutPlace::centredInWorkArea: {
        const POINT a = Centre(WindowRect(about)), c = Centre(work);
        EXPECT_LE(std::abs(a.x - c.x), 1) << a.x << " vs " << c.x;
        EXPECT_LE(std::abs(a.y - c.y), 1) << a.y << " vs " << c.y;
        break;
      }
    }
    if (p.screenshot) Screenshot(::GetDesktopWindow(), p.screenshot);
    EndAboutBox(about);
  }
  ::ShowWindow(t.dialog, SW_RESTORE);
  ASSERT_TRUE(WaitFor([&] { return !::IsIconic(t.dialog); }));
}

TEST(About, MainDialogIsActiveAgainWithTheKeyboardAfterTheAboutBox) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"active-again"));
  for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
    SCOPED_TRACE(key);
    PostSysCommand(t.dialog, 0x0010);
    HWND about = WaitAbout(t);
    PressKeys(about, {key});
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
    // The keyboard is the main dialog's again, without a click: the next key reaches it.
    const bool active = WaitFor([&] {
      HWND focus = FocusOf(t.dialog);
      return ::GetForegroundWindow() == t.dialog && ActiveOf(t.dialog) == t.dialog &&
             (focus == t.dialog || ::IsChild(t.dialog, focus));
    });
    EXPECT_TRUE(active) << "foreground " << ::GetForegroundWindow() << ", active " << ActiveOf(t.dialog) << ", main "
                        << t.dialog;
  }
}

TEST(About, MainDialogKeepsItsStateAcrossTheAboutBox) {
  fs::path dir = FreshWorkDir(L"state");
  Tessaly t = Tessaly::StartLoaded(dir);
  t.Click(kLarge);
  PostSysCommand(t.dialog, 0x0013);
  HWND about = WaitAbout(t);
  ClickButton(about, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
  EXPECT_TRUE(IsChecked(t.dialog, kLarge));
  t.Compose(dir / L"out.bmp");
  EXPECT_TRUE(IsComposite(dir / L"out.bmp",
                          Picture(L"background.bmp"), MaskOf(DistDir(), kLarge), Picture(L"insert.bmp")));
}

TEST(About, F1InTheAboutBoxOpensHelpAndTheBoxStays) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"f1"));
  PostSysCommand(t.dialog, 0x0010);
  HWND about = WaitAbout(t);
  auto before = ProcessesNamed(L"hh.exe");
  PressKeys(about, {VK_F1});
  ExpectHelpViewerOn(t, before, DistDir() / L"テサリー.chm");
  EXPECT_TRUE(::IsWindow(about) && ::IsWindowVisible(about));
}

// The program's icon 128 as the system draws it at w x h, from the 16 x 16 image or scaled from
// the 32 x 32 one (a window given the large icon as its small one shows the latter).
bool ShowsProgramIcon(const Image& shot, int w, int h) {
  HMODULE exe = ::LoadLibraryExW((DistDir() / L"tessaly.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!exe) return false;
  bool found = false;
  for (int size : {w, ::GetSystemMetrics(SM_CXICON)}) {
    HICON icon = static_cast<HICON>(::LoadImageW(exe, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    if (icon && FindIcon(shot, icon, w, h)) found = true;
    if (icon) ::DestroyIcon(icon);
  }
  ::FreeLibrary(exe);
  return found;
}

TEST(About, CaptionAndMinimisedBarShowTheProgramIconTheWindowWasGiven) {
  // The icon the window was given, read from the screen where the system draws it: its caption,
  // and its minimised bar. (Wine fails a WM_GETICON or WM_QUERYDRAGICON sent from another
  // process, and gives a minimised window an empty client area, also when it is sized while
  // minimised: neither the icon given for dragging nor the one the paint handler centres in a
  // minimised client area can be seen from here. The drag icon is asked for inside a process
  // that hosts the main dialog, tests/win/app.)
  Tessaly t = Tessaly::Start(FreshWorkDir(L"minimised"));
  int sw = ::GetSystemMetrics(SM_CXSMICON), sh = ::GetSystemMetrics(SM_CYSMICON);
  RECT outer = WindowRect(t.dialog), client = ClientRectOnScreen(t.dialog);
  Image top = CaptureScreen(RECT{outer.left, outer.top, outer.right, client.top});
  EXPECT_TRUE(ShowsProgramIcon(top, sw, sh)) << "the caption does not show the program icon";

  // No minimise box, but the platform can minimise it all the same. Wine's desktop shows a
  // minimised window as a short caption bar with the window's icon.
  ::ShowWindow(t.dialog, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return ::IsIconic(t.dialog) != FALSE; }));
  Sync(t.dialog);
  Image bar = Screenshot(t.dialog, L"minimised");
  EXPECT_TRUE(ShowsProgramIcon(bar, sw, sh)) << "the minimised window does not show the program icon";

  ::ShowWindow(t.dialog, SW_RESTORE);
  ASSERT_TRUE(WaitFor([&] { return !::IsIconic(t.dialog); }));
  EXPECT_TRUE(IsChecked(t.dialog, kMedium));
}

TEST(About, VersionBlockOfTheExecutable) {
  fs::path exe = DistDir() / L"tessaly.exe";
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlagsMask, DWORD(VS_FFI_FILEFLAGSMASK));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "a release build: no debug, patched or pre-release flag";

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len));
  ASSERT_EQ(len, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 0x04B0);

  struct Entry {
    const wchar_t* name;
    const wchar_t* value;
  };
  for (Entry e : {Entry{L"FileDescription", L"tessaly MFC ｱﾌﾟﾘｹｰｼｮﾝ"}, Entry{L"FileVersion", L"1, 0, 0, 1"},
                  Entry{L"InternalName", L"tessaly"}, Entry{L"OriginalFilename", L"tessaly.EXE"},
                  Entry{L"ProductName", L"tessaly ｱﾌﾟﾘｹｰｼｮﾝ"}, Entry{L"ProductVersion", L"1, 0, 0, 1"},
                  Entry{L"CompanyName", L""}, Entry{L"LegalTrademarks", L""}})
    EXPECT_EQ(VersionString(block, e.name), e.value) << Utf8(e.name);
}

TEST(About, MenuBarOfTheExecutableHoldsItsFourCommandsInOrder) {
  struct MenuItem {
    const wchar_t* text;  // as the menu bar shows it, with its access key
    UINT id;
  };
  const MenuItem items[] = {{L"背景画像を読み込む(&M)", UINT(kLoadBackground)},
                        {L"挿入画像を読み込む(&G)", UINT(kLoadInsert)},
                        {L"ヘルプ(&H)", UINT(kHelp)},
                        {L"閉じる(&X)", UINT(kExitCommand)}};
  HMODULE exe = ::LoadLibraryExW((DistDir() / L"tessaly.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  HMENU menu = ::LoadMenuW(exe, MAKEINTRESOURCEW(IDR_MAINMENU));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(::GetMenuItemCount(menu), int(std::size(items)));
  for (int i = 0; i < int(std::size(items)); ++i) {
    wchar_t text[256] = L"";
    ::GetMenuStringW(menu, UINT(i), text, int(std::size(text)), MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), items[i].text) << "item " << i;
    EXPECT_EQ(::GetMenuItemID(menu, i), items[i].id) << "item " << i;
  }
  ::DestroyMenu(menu);
  ::FreeLibrary(exe);
}
