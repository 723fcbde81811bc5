#include "tessaly_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "literal_compose.h"

using namespace winbench;

namespace e2e {

fs::path Picture(const wchar_t* name) { return FolderFromEnvironment(L"TESSALY_PICTURE_DIR") / name; }

fs::path FreshShortRoot() {
  const fs::path root = fs::path(L"C:\\") / FolderFromEnvironment(L"TESSALY_WORK_DIR").filename();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::create_directories(root);
  return root;
}

fs::path AsciiPathOfLength(const fs::path& root, std::size_t bytes) {
  fs::path path = root;
  const std::size_t rootBytes = root.wstring().size() + 1;  // ASCII root and its backslash
  const std::size_t kNameWithExtension = 9;                  // at least "aaaaa.bmp"
  if (bytes < rootBytes + kNameWithExtension) throw BenchError("a path too short for its root");
  std::size_t left = bytes - rootBytes;
  while (left > 200 + 1 + kNameWithExtension) {
    path /= std::wstring(200, L'a');
    left -= 201;
  }
  if (left > 200) {  // a last folder of what cannot go into the name
    path /= std::wstring(left - 1 - kNameWithExtension, L'a');
    left = kNameWithExtension;
  }
  return path / (std::wstring(left - 4, L'a') + L".bmp");
}

void PutPicture(const fs::path& path, const wchar_t* picture) {
  fs::create_directories(path.parent_path());
  fs::copy_file(Picture(picture), path, fs::copy_options::overwrite_existing);
}

fs::path MaskOf(const fs::path& folder, int sizeButton) {
  switch (sizeButton) {
    case kLarge: return folder / L"m170.dat";
    case kMedium: return folder / L"m150.dat";
    case kSmall: return folder / L"m130.dat";
  }
  throw BenchError("no size button " + std::to_string(sizeButton));
}

std::vector<std::uint8_t> ExpectedComposite(const fs::path& background, const fs::path& mask, const fs::path& insert) {
  const auto bg = ReadFileBytes(background), mk = ReadFileBytes(mask), in = ReadFileBytes(insert);
  if (bg.size() < kPictureFileSize || mk.size() < kPictureFileSize || in.size() < kPictureFileSize)
    throw BenchError("a picture of the composite is shorter than a full picture");
  return tessaly::test::composeLiterally(bg, mk, in);
}

Tessaly Tessaly::Start(const fs::path& cwd, const fs::path& exeDir, const wchar_t* exeName) {
  Tessaly t;
  t.process = Process::Start(exeDir / exeName, cwd);
  WindowQuery q;
  q.pid = t.process.Id();
  q.cls = L"#32770";
  q.caption = kMainCaption;
  t.dialog = WaitWindow(q);
  Sync(t.dialog);
  return t;
}

Tessaly Tessaly::StartLoaded(const fs::path& cwd, const fs::path& exeDir, const fs::path& background,
                             const fs::path& insert) {
  Tessaly t = Start(cwd, exeDir);
  t.Load(kLoadBackground, background);
  t.Load(kLoadInsert, insert);
  return t;
}

void Tessaly::Menu(int command) {
  WORD key = 0;
  switch (command) {
    case kLoadBackground: key = 'M'; break;
    case kLoadInsert: key = 'G'; break;
    case kHelp: key = 'H'; break;
    case kExitCommand: key = 'X'; break;
    default: throw BenchError("no menu command " + std::to_string(command));
  }
  PressKeys(dialog, {VK_F10});
  PressKeys(dialog, {key});
}

void Tessaly::Click(int control) {
  winbench::Click(Item(dialog, control));
  if (control != kCreate && !WaitFor([&] { return IsChecked(dialog, control); }, 5000)) {
    POINT p{};
    ::GetCursorPos(&p);
    RECT r = WindowRect(Item(dialog, control));
    SavePng(CaptureScreen(RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}),
            ScreenshotDir() / L"click-failure.png");
    char info[256];
    std::snprintf(info, sizeof info, " (cursor %ld,%ld; button %ld,%ld-%ld,%ld; foreground %p, dialog %p; under cursor %p)",
                  p.x, p.y, r.left, r.top, r.right, r.bottom, static_cast<void*>(::GetForegroundWindow()),
                  static_cast<void*>(dialog), static_cast<void*>(::WindowFromPoint(p)));
    throw BenchError("a click on size button " + std::to_string(control) + " did not check it" + info);
  }
}

namespace {

// What the program showed when a dialog it should have opened did not come: the screen, saved as
// screenshot, and the windows of the process with the keyboard's state, for the failure's message.
std::string StateWhenNoDialog(const Tessaly& t, const wchar_t* screenshot) {
  SavePng(CaptureScreen(RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}),
          ScreenshotDir() / (std::wstring(screenshot) + L".png"));
  char line[256];
  std::snprintf(line, sizeof line, "; %s, dialog %p %s; foreground %p, the dialog thread's active window %p, focus %p",
                t.process.Running() ? "running" : "ended", static_cast<void*>(t.dialog),
                ::IsWindowEnabled(t.dialog) ? "enabled" : "disabled", static_cast<void*>(::GetForegroundWindow()),
                static_cast<void*>(ActiveOf(t.dialog)), static_cast<void*>(FocusOf(t.dialog)));
  std::string state = line;
  WindowQuery all;
  all.pid = t.Pid();
  all.visible = false;
  for (HWND w : FindWindows(all)) {
    std::snprintf(line, sizeof line, "; window %p %s class %s owned by %p", static_cast<void*>(w),
                  ::IsWindowVisible(w) ? "shown" : "hidden", Utf8(ClassOf(w)).c_str(),
                  static_cast<void*>(::GetWindow(w, GW_OWNER)));
    state += line;
  }
  return state + " (screen saved as " + Utf8(screenshot) + ".png)";
}

}  // namespace

HWND Tessaly::OpenLoadDialog(int command) {
  Menu(command);
  try {
    return WaitFileDialog(Pid(), nullptr);
  } catch (const BenchError& e) {
    throw BenchError(e.what() + StateWhenNoDialog(*this, L"open-dialog-missing"));
  }
}

void Tessaly::Load(int command, const fs::path& path) {
  HWND open = OpenLoadDialog(command);
  ChooseFile(open, path);
  if (!WaitFor([&] { return !::IsWindow(open); })) throw BenchError("the open dialog stayed up");
  Sync(dialog);
}

HWND Tessaly::OpenSaveDialog() {
  Click(kCreate);
  try {
    return WaitFileDialog(Pid(), nullptr);
  } catch (const BenchError& e) {
    throw BenchError(e.what() + StateWhenNoDialog(*this, L"save-dialog-missing"));
  }
}

namespace {

// Waits for the save dialog to go and the command that showed it to have run.
void AwaitComposed(const Tessaly& t, HWND save) {
  if (!WaitFor([&] { return !::IsWindow(save); })) throw BenchError("the save dialog stayed up");
  Sync(t.dialog, 120000);  // the blend runs inside the command
}

}  // namespace

void Tessaly::Compose(const fs::path& out) {
  HWND save = OpenSaveDialog();
  ChooseFile(save, out);
  AwaitComposed(*this, save);
}

void Tessaly::ComposeOver(const fs::path& out) {
  HWND save = OpenSaveDialog();
  ChooseFile(save, out);
  AnswerMessageBox(WaitMessageBox(Pid(), save), IDYES);  // the question whether to replace out
  AwaitComposed(*this, save);
}

namespace {

// A wait for a window of the program that tells when the program has ended meanwhile.
template <typename Wait>
MessageBoxInfo WaitWhileRunning(const Process& process, Wait wait) {
  try {
    return wait();
  } catch (const BenchError& e) {
    if (!process.Running()) throw BenchError(std::string(e.what()) + "; the program has ended");
    throw;
  }
}

}  // namespace

MessageBoxInfo Tessaly::WaitMessage() {
  return WaitWhileRunning(process, [&] { return WaitMessageBox(Pid(), dialog); });
}

MessageBoxInfo Tessaly::WaitReport() {
  return WaitWhileRunning(process, [&] { return WaitMessageBox(Pid(), nullptr, kWaitMs, dialog); });
}

std::vector<HWND> Tessaly::OtherWindows() const { return OtherVisibleWindows(process.Id(), dialog); }

// Compares whole files without printing a megabyte when they differ.
::testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& want, const fs::path& file) {
  if (!fs::exists(file)) return ::testing::AssertionFailure() << Utf8(file.wstring()) << " was not written";
  auto got = ReadFileBytes(file);
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << Utf8(file.wstring()) << " has " << got.size() << " bytes, not " << want.size();
  auto diff = std::mismatch(want.begin(), want.end(), got.begin());
  if (diff.first != want.end())
    return ::testing::AssertionFailure() << Utf8(file.wstring()) << " differs first at byte " << (diff.first - want.begin())
                                         << ": " << int(*diff.second) << " instead of " << int(*diff.first);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsComposite(const fs::path& file, const fs::path& background, const fs::path& mask,
                                       const fs::path& insert) {
  return SameBytes(ExpectedComposite(background, mask, insert), file);
}

void ExpectNothingShown(const Tessaly& t) {
  Sync(t.dialog);
  EXPECT_TRUE(t.OtherWindows().empty());
  EXPECT_TRUE(::IsWindowEnabled(t.dialog));
}

HWND WaitAbout(const Tessaly& t) {
  WindowQuery q;
  q.pid = t.Pid();
  q.cls = L"#32770";
  q.caption = kAboutCaption;
  HWND about = WaitWindow(q);
  Sync(about);
  return about;
}

HWND OpenAboutBySystemMenu(const Tessaly& t, const wchar_t* menuScreenshot) {
  // F10 for the menu bar, Left to its system menu, Down to open it: each key on its own (see Menu).
  PressKeys(t.dialog, {VK_F10});
  PressKeys(t.dialog, {VK_LEFT});
  PressKeys(t.dialog, {VK_DOWN});
  WindowQuery menu;
  menu.pid = t.Pid();
  menu.cls = L"#32768";
  Screenshot(WaitWindow(menu), menuScreenshot);
  TypeKeys({VK_UP});
  TypeKeys({VK_RETURN});
  return WaitAbout(t);
}

void ExpectHelpViewerOn(const Tessaly& t, const std::vector<DWORD>& before, const fs::path& chm, HelpPath named) {
  DWORD viewer = 0;
  bool shown = WaitFor([&] {
    for (DWORD pid : ProcessesNamed(L"hh.exe"))
      if (std::find(before.begin(), before.end(), pid) == before.end() && DescendsFrom(pid, t.Pid())) {
        viewer = pid;
        WindowQuery q;
        q.pid = pid;
        if (!FindWindows(q).empty()) return true;
      }
    return false;
  }, 3 * kWaitMs);  // the first start of the viewer in a new prefix is slow on a loaded machine
  if (!viewer) {
    Screenshot(::GetDesktopWindow(), L"help-viewer-missing");
    ADD_FAILURE() << "no help viewer started by process " << t.Pid() << " (screen saved as help-viewer-missing.png)";
    return;
  }
  std::wstring line = CommandLineOf(viewer);
  KillProcess(viewer);
  EXPECT_TRUE(shown) << "the help viewer shows no window";
  // The file by its whole path; by its short name only where the whole one is too long for the
  // shell (a short name where the whole path would do shows the user a name that is not the file's).
  if (line.find(chm.wstring()) != std::wstring::npos) return;
  wchar_t shortName[MAX_PATH] = L"";
  const DWORD shortLength = ::GetShortPathNameW(chm.c_str(), shortName, MAX_PATH);
  const bool byShortName = shortLength > 0 && shortLength < MAX_PATH && line.find(shortName) != std::wstring::npos;
  EXPECT_TRUE(named == HelpPath::wholeOrShortName && byShortName)
      << "help viewer's command line: " << Utf8(line) << "\nwanted: " << Utf8(chm.wstring());
}

void ExpectReportNaming(Tessaly& t, const fs::path& file, const wchar_t* screenshot, const wchar_t* afterName) {
  MessageBoxInfo report = t.WaitReport();
  EXPECT_EQ(report.caption, kAppTitle);
  EXPECT_TRUE(ShowsStopIcon(report));
  if (afterName) {
    ExpectWholeName(report, file.wstring(), afterName);
  } else {
    std::wstring text = report.text;
    std::erase(text, L'\n');  // the report breaks a long name into lines
    EXPECT_NE(text.find(file.wstring()), std::wstring::npos)
        << Utf8(report.text) << "\ndoes not name " << Utf8(file.wstring());
  }
  EXPECT_EQ(report.buttonIds, std::vector<int>{IDOK});
  if (screenshot) Screenshot(report.window, screenshot);
  AnswerMessageBox(report, IDOK);
  EXPECT_TRUE(t.process.Running());
  ExpectNothingShown(t);
}

namespace {

// A plain message's caption, no icon and its one OK button; then OK pressed.
void ExpectPlainBoxAndOk(const MessageBoxInfo& box, const wchar_t* caption) {
  EXPECT_EQ(box.caption, caption) << Utf8(box.caption);
  EXPECT_FALSE(box.hasIcon);
  EXPECT_EQ(box.buttonIds, std::vector<int>{IDOK});
  AnswerMessageBox(box, IDOK);
}

}  // namespace

void ExpectMessageAndOk(const MessageBoxInfo& box, const wchar_t* text, const wchar_t* caption) {
  EXPECT_EQ(box.text, text) << Utf8(box.text);
  ExpectPlainBoxAndOk(box, caption);
}

// Where text breaks a line, neither side holds part of a character, for the characters of the
// tests' names: no line starts with a combining accent (U+0300 to U+036F), a joiner or
// non-joiner, Thai or Lao SARA AM, a half-width voiced sound mark or the second half of a
// surrogate pair; none ends with a joiner, the Arabic number sign (it goes before what follows), a
// Devanagari virama (the tests' viramas all join a conjunct) or the first half of a pair.
static void ExpectNoCharacterTorn(const std::wstring& text) {
  auto startsNoLine = [](wchar_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x200C || c == 0x200D || c == 0x0E33 || c == 0x0EB3 || c == 0xFF9E ||
           c == 0xFF9F || IS_LOW_SURROGATE(c);
  };
  auto endsNoLine = [](wchar_t c) { return c == 0x200D || c == 0x0600 || c == 0x094D || IS_HIGH_SURROGATE(c); };
  for (std::size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', at + 1)) {
    EXPECT_FALSE(at > 0 && endsNoLine(text[at - 1])) << "a line ends inside a character: " << Utf8(text);
    EXPECT_FALSE(at + 1 < text.size() && startsNoLine(text[at + 1]))
        << "a line starts inside a character: " << Utf8(text);
  }
}

void ExpectWholeName(const MessageBoxInfo& box, const std::wstring& name, const wchar_t* afterName) {
  EXPECT_EQ(box.text.find(L'\uFFFD'), std::wstring::npos) << "a character lost: " << Utf8(box.text);
  ExpectNoCharacterTorn(box.text);
  std::wstring text = box.text;
  std::erase(text, L'\n');
  EXPECT_EQ(text, name + afterName) << Utf8(box.text);
  if (!WithinWorkArea(box)) {
    const RECT r = WindowRect(box.window);
    Screenshot(::GetDesktopWindow(), L"outside-work-area");
    ADD_FAILURE() << "the message box is not within the work area: " << r.left << "," << r.top << "-" << r.right << ","
                  << r.bottom << " (screen saved as outside-work-area.png)";
  }
}

void ExpectNamingMessageAndOk(const MessageBoxInfo& box, const std::wstring& name, const wchar_t* afterName,
                              const wchar_t* caption) {
  ExpectWholeName(box, name, afterName);
  ExpectPlainBoxAndOk(box, caption);
}

Statics StaticsOf(HWND dialog) {
  Statics s;
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (::lstrcmpiW(ClassOf(c).c_str(), L"Static") != 0) continue;
    if ((::GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      ++s.icons;
    else
      s.texts.push_back(TextOf(c));
  }
  return s;
}

void ExpectMainDialogAsItOpens(const Tessaly& t) {
  EXPECT_EQ(TextOf(t.dialog), kMainCaption);
  EXPECT_EQ(ItemText(t.dialog, kCreate), L"作成");
  EXPECT_EQ(ItemText(t.dialog, kLarge), L"大");
  EXPECT_EQ(ItemText(t.dialog, kMedium), L"中");
  EXPECT_EQ(ItemText(t.dialog, kSmall), L"小");
  EXPECT_FALSE(IsChecked(t.dialog, kLarge));
  EXPECT_TRUE(IsChecked(t.dialog, kMedium));
  EXPECT_FALSE(IsChecked(t.dialog, kSmall));
}

}  // namespace e2e
