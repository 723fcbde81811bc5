#pragma once
// Driving real windows of another process under Wine (or Windows), the way a person would:
// start a program, find its windows, read their texts and states, press keys and buttons, work the
// common file dialogs and message boxes, capture what is on the screen.
//
// Every wait polls a condition with a bounded timeout; a timeout is a test failure (the helpers
// throw BenchError, which the tests let GoogleTest report).
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace winbench {

// A helper that could not do what it was asked (a window that never came, a process that did
// not end): the test fails with this text.
class BenchError : public std::runtime_error {
public:
  explicit BenchError(const std::string& what) : std::runtime_error(what) {}
};

// UTF-8 for messages; wide strings are what the W APIs speak.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// Default bound for waiting on a window or a process: generous for a loaded machine.
inline constexpr DWORD kWaitMs = 20000;

// ---------------------------------------------------------------------------------------------
// Folders

// The folder of the program under test (dist/win64), from TESSALY_DIST_DIR.
std::filesystem::path DistDir();
// The build folder's screenshots/ (created on demand), from TESSALY_SCREENSHOT_DIR.
std::filesystem::path ScreenshotDir();
// A fresh, empty folder for one test: <TESSALY_WORK_DIR>/<name>, emptied first.
std::filesystem::path FreshWorkDir(const std::wstring& name);
// Copies every file of dist/win64 into dir (created if needed).
void CopyDist(const std::filesystem::path& dir);

// Whole files.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// ---------------------------------------------------------------------------------------------
// Processes

// One started program. The destructor kills it if it still runs, so a failed test leaves nothing.
class Process {
public:
  // Starts exe (full path) with cwd as its current directory. Waits until it is idle for input.
  static Process Start(const std::filesystem::path& exe, const std::filesystem::path& cwd);

  Process() = default;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  DWORD Id() const { return m_id; }
  HANDLE Handle() const { return m_process; }
  bool Running() const;
  // Waits for the end and returns the exit status; throws when it has not ended in time.
  DWORD WaitExit(DWORD timeoutMs = kWaitMs);
  void Kill();

private:
  HANDLE m_process = nullptr;
  DWORD m_id = 0;
};

// Ids of running processes whose executable file name is name (case-insensitive), e.g. L"hh.exe".
std::vector<DWORD> ProcessesNamed(const std::wstring& name);
void KillProcess(DWORD pid);
// The command line of another process, where the platform tells it (empty otherwise).
std::wstring CommandLineOf(DWORD pid);

// ---------------------------------------------------------------------------------------------
// Finding windows

struct WindowQuery {
  DWORD pid = 0;                 // 0: any process
  const wchar_t* cls = nullptr;  // class name, e.g. L"#32770"; nullptr: any
  const wchar_t* caption = nullptr;  // exact caption; nullptr: any
  HWND owner = nullptr;          // required owner (GW_OWNER); nullptr: any
  HWND except = nullptr;         // a window not to report (the one already known)
  bool visible = true;
};

// Every top-level window that matches, now.
std::vector<HWND> FindWindows(const WindowQuery& query);
// Waits for a matching top-level window; throws with what was looked for when none comes.
HWND WaitWindow(const WindowQuery& query, DWORD timeoutMs = kWaitMs);
// Polls until pred() holds; returns false on timeout.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs = kWaitMs);
// Waits until the window's thread has handled everything sent before (a round trip of a message).
void Sync(HWND window, DWORD timeoutMs = kWaitMs);

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// The text of control id in dialog, read with WM_GETTEXT.
std::wstring ItemText(HWND dialog, int id);
HWND Item(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// The window that has the keyboard focus in the thread of window (GetGUIThreadInfo).
HWND FocusOf(HWND window);
// The active window of the thread of window.
HWND ActiveOf(HWND window);
// Visible top-level windows of pid other than the given one: a dialog or message box that showed.
std::vector<HWND> OtherVisibleWindows(DWORD pid, HWND known);

// Screen rectangles.
RECT WindowRect(HWND window);
RECT ClientRectOnScreen(HWND window);
// A rectangle of dialog units of dialog, on the screen relative to its client area.
RECT DialogUnitsToScreen(HWND dialog, RECT units);
POINT Centre(const RECT& r);

// ---------------------------------------------------------------------------------------------
// Input, as a person gives it. The window is made the foreground window first.

void BringToFront(HWND window);
// Presses and releases the keys; modifiers (VK_MENU, VK_SHIFT, VK_CONTROL) come first in the list
// and are held while the last key is pressed, e.g. {VK_MENU, VK_F4}.
void PressKeys(HWND window, std::initializer_list<WORD> keys);
// The same keys to whatever has the keyboard now (an open menu, for one), without choosing a window.
void TypeKeys(std::initializer_list<WORD> keys);
// A left click in the middle of window, with the real mouse.
void Click(HWND window);
// A click of a button the way a program does it (BM_CLICK), for buttons in the way of nothing.
void ClickButton(HWND dialog, int id);
// Posts a command as a menu item chosen from the menu bar would.
void PostCommand(HWND window, int id);
void PostSysCommand(HWND window, WPARAM command);

// ---------------------------------------------------------------------------------------------
// Message boxes and common file dialogs

struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  bool hasIcon = false;       // a static icon control is shown
  HICON icon = nullptr;       // its icon, as the control tells it
  std::vector<std::wstring> buttons;  // button texts, in window order
  std::vector<int> buttonIds;
};

// Waits for a message box of pid owned by owner (nullptr: any owner), a dialog of class #32770
// without a combo box, other than except, and reads it.
MessageBoxInfo WaitMessageBox(DWORD pid, HWND owner, DWORD timeoutMs = kWaitMs, HWND except = nullptr);
MessageBoxInfo ReadMessageBox(HWND box);
// Presses the box's button id (IDOK, IDYES...) and waits for the box to go.
void AnswerMessageBox(const MessageBoxInfo& box, int id);
// True when the box shows the stop sign: its icon is the system's IDI_HAND, compared by pixels.
bool ShowsStopIcon(const MessageBoxInfo& box);

// A common open or save dialog of pid owned by owner (nullptr: any owner).
HWND WaitFileDialog(DWORD pid, HWND owner, DWORD timeoutMs = kWaitMs);
// Types path into the dialog's file name box and presses its default button, as a person would.
void ChooseFile(HWND fileDialog, const std::filesystem::path& path);
// Presses Cancel and waits for the dialog to go.
void CancelFileDialog(HWND fileDialog);
// The dialog's filter list (the "file type" combo box), as shown.
std::vector<std::wstring> FileDialogFilters(HWND fileDialog);

// ---------------------------------------------------------------------------------------------
// Screen captures

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// What the screen shows inside r.
Image CaptureScreen(const RECT& r);
// What the screen shows of the window (its outer rectangle).
Image CaptureWindow(HWND window);
// The pixels of icon drawn at w x h over a plain background of colour bg.
Image DrawIconImage(HICON icon, int w, int h, std::uint32_t bg);
// Where the screen shows icon (drawn at w x h) inside shot: compares the icon's opaque pixels at
// every place; returns false when it shows nowhere.
bool FindIcon(const Image& shot, HICON icon, int w, int h, POINT* where = nullptr);
// Writes the image as a PNG file (uncompressed deflate blocks).
void SavePng(const Image& image, const std::filesystem::path& path);
// Captures window and saves it as ScreenshotDir()/name.png; returns the capture.
Image Screenshot(HWND window, const std::wstring& name);
inline int Red(std::uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(std::uint32_t c) { return c & 0xFF; }

}  // namespace winbench
