/*
 * Lets tests drive the windows of another process the way a person would. It reads test folders
 * from environment variables, starts and ends processes, and finds top-level windows by a
 * WindowQuery through EnumWindows. It reads texts and states of controls across processes with
 * timed sent messages, and sends keys and clicks through SendInput. It also recognises and answers
 * message boxes and common file dialogs, and captures screen rectangles into an Image that SavePng
 * writes as an uncompressed PNG. Each wait polls through WaitFor with a bound, usually kWaitMs.
 * Each failure throws BenchError through Fail, and input helpers call BringToFront before sending.
 */
#include "winbench.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace winbench {

// ---------------------------------------------------------------------------------------------
// Text

std::string Utf8(const std::wstring& text) {
  // An empty input returns at once without calling the converter, so the sizing call below never
  // gets a zero length.
  if (text.empty()) return {};
  // The first call, with no output buffer, only measures: n is the UTF-8 byte count, and no
  // terminator is counted because an explicit length is passed rather than -1.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  // The string is sized to exactly n bytes, and the second call fills it in place.
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  // As in Utf8 but the other way: measure first, then fill; here n counts wide characters.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

namespace {

// Formats a pointer or window handle for failure messages, in whatever form the C runtime's %p
// gives.
std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

// Every helper failure goes through here, so a test sees a BenchError carrying the text.
[[noreturn]] void Fail(const std::string& what) { throw BenchError(what); }

// A folder named by an environment variable that the test run sets (a Windows path).
fs::path FolderFromEnvironment(const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2];
  // GetEnvironmentVariableW returns 0 when the variable is unset or empty. When the buffer is too
  // small it returns the size it needs, which is at least the buffer's size. Both cases count as
  // not set.
  DWORD n = ::GetEnvironmentVariableW(name, buf, DWORD(std::size(buf)));
  if (n == 0 || n >= std::size(buf)) Fail("environment variable " + Utf8(name) + " is not set");
  std::wstring path(buf, n);
  // The test run names its folders as the build sees them; Wine shows the Unix root as Z:.
  if (path.front() == L'/') {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = L"Z:" + path;
  }
  return fs::path(path);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Folders and files

fs::path DistDir() { return FolderFromEnvironment(L"TESSALY_DIST_DIR"); }

// The folder is created so that the first screenshot of a run has somewhere to go.
fs::path ScreenshotDir() {
  fs::path dir = FolderFromEnvironment(L"TESSALY_SCREENSHOT_DIR");
  fs::create_directories(dir);
  return dir;
}

// A leftover folder from an earlier run is removed with errors ignored through ec, for instance
// when it does not exist. create_directories then throws if the empty folder cannot be made.
fs::path FreshWorkDir(const std::wstring& name) {
  fs::path dir = FolderFromEnvironment(L"TESSALY_WORK_DIR") / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

// Copies only the regular files at the top level of the dist folder, overwriting older copies;
// subfolders are not copied.
void CopyDist(const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(DistDir()))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
}

std::vector<std::uint8_t> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + Utf8(path.wstring()));
  // Reads the whole file as raw bytes; an empty file gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // The stream state is checked after the write, so a file that failed to open and a failed write
  // both throw.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) Fail("cannot write " + Utf8(path.wstring()));
}

// ---------------------------------------------------------------------------------------------
// Processes

Process Process::Start(const fs::path& exe, const fs::path& cwd) {
  // The quotes keep a path with spaces as one argument. CreateProcessW may write into its command
  // line, so it gets the data of a non-const string.
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // No handles are inherited, the environment is the caller's, and the program starts in cwd.
  if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.c_str(), &si, &pi))
    Fail("cannot start " + Utf8(exe.wstring()) + " (error " + std::to_string(::GetLastError()) + ")");
  ::CloseHandle(pi.hThread);
  // Only the process handle is kept, and the thread handle was closed above. WaitForInputIdle then
  // gives the program up to kWaitMs to create its first windows before the caller looks for them;
  // its result is not checked.
  Process p;
  p.m_process = pi.hProcess;
  p.m_id = pi.dwProcessId;
  ::WaitForInputIdle(p.m_process, kWaitMs);
  return p;
}

// Ownership moves over, and the source is left empty, so its destructor neither kills nor closes
// anything.
Process::Process(Process&& other) noexcept : m_process(other.m_process), m_id(other.m_id) {
  other.m_process = nullptr;
  other.m_id = 0;
}

// The process this object held is killed and its handle closed before the other's is taken, so it
// cannot outlive the assignment.
Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Kill();
    if (m_process) ::CloseHandle(m_process);
    m_process = other.m_process;
    m_id = other.m_id;
    other.m_process = nullptr;
    other.m_id = 0;
  }
  return *this;
}

// Destroying a Process ends a program that is still running, so a test that throws leaves no
// program behind.
Process::~Process() {
  Kill();
  if (m_process) ::CloseHandle(m_process);
}

bool Process::Running() const {
  // A zero timeout only polls: WAIT_TIMEOUT means the handle is not signalled, that is, the
  // process still runs. An empty Process counts as not running.
  return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

// Returns the exit status, for instance PROBE_EXIT_OK for the probe. It throws when there is no
// process, or when the process has not ended within timeoutMs.
DWORD Process::WaitExit(DWORD timeoutMs) {
  if (!m_process) Fail("no process to wait for");
  if (::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
    Fail("process " + std::to_string(m_id) + " has not ended within " + std::to_string(timeoutMs) + " ms");
  DWORD status = 0;
  ::GetExitCodeProcess(m_process, &status);
  return status;
}

void Process::Kill() {
  // Ends the process with status 255 and waits up to kWaitMs for it; an ended or empty process is
  // left alone, and the handle stays open.
  if (Running()) {
    ::TerminateProcess(m_process, 255);
    ::WaitForSingleObject(m_process, kWaitMs);
  }
}

// Takes a snapshot of all processes and compares executable names without regard to case, so
// "Probe.EXE" matches "probe.exe". If the snapshot fails, the result is empty.
std::vector<DWORD> ProcessesNamed(const std::wstring& name) {
  std::vector<DWORD> ids;
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = ::Process32FirstW(snap, &e); ok; ok = ::Process32NextW(snap, &e))
    if (::lstrcmpiW(e.szExeFile, name.c_str()) == 0) ids.push_back(e.th32ProcessID);
  ::CloseHandle(snap);
  return ids;
}

void KillProcess(DWORD pid) {
  HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  // A process that cannot be opened, for instance one that has already ended, is skipped without
  // failing.
  if (!h) return;
  ::TerminateProcess(h, 255);
  ::WaitForSingleObject(h, kWaitMs);
  ::CloseHandle(h);
}

// Returns the other process's full command line, or an empty string when ntdll has no such export,
// the process cannot be opened, or any read fails.
std::wstring CommandLineOf(DWORD pid) {
  // Read from the process's own parameter block, through its PEB.
  using QueryFn = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
  // NtQueryInformationProcess is looked up by name at run time in the ntdll that every process has
  // loaded.
  auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  HANDLE h = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!h || !query) return {};
  std::wstring line;
  PROCESS_BASIC_INFORMATION basic{};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS params{};
  SIZE_T n = 0;
  // A chain of reads: the basic information gives the PEB's address in the target. The PEB gives
  // the address of its parameter block, and that block gives the CommandLine string, whose Buffer
  // is also an address in the target.
  if (query(h, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
      ::ReadProcessMemory(h, basic.PebBaseAddress, &peb, sizeof peb, &n) &&
      ::ReadProcessMemory(h, peb.ProcessParameters, &params, sizeof params, &n)) {
    // Length is in bytes, not characters: for example, 40 bytes make 20 wide characters.
    line.resize(params.CommandLine.Length / sizeof(wchar_t));
    // A failed read leaves an empty string rather than a partly filled one.
    if (!::ReadProcessMemory(h, params.CommandLine.Buffer, line.data(), params.CommandLine.Length, &n)) line.clear();
  }
  ::CloseHandle(h);
  return line;
}

// ---------------------------------------------------------------------------------------------
// Finding windows

std::wstring ClassOf(HWND window) {
  // The buffer is zeroed so that a failed call gives an empty name; names longer than 255
  // characters are cut short.
  wchar_t buf[256] = {};
  ::GetClassNameW(window, buf, int(std::size(buf)));
  return buf;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT reaches controls of other processes too (GetWindowText would not ask them).
  wchar_t buf[2048] = {};
  DWORD_PTR n = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buf), reinterpret_cast<LPARAM>(buf), SMTO_NORMAL,
                        kWaitMs, &n);
  // n is the number of characters copied, without the terminator; it stays 0 when the send times
  // out, which gives an empty string. The clamp keeps the copy within the buffer.
  return std::wstring(buf, std::min<std::size_t>(n, std::size(buf) - 1));
}

HWND Item(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  // Throws, naming the dialog and the id, when the control does not exist.
  if (!item) Fail("window " + Hex(dialog) + " has no control " + std::to_string(id));
  return item;
}

std::wstring ItemText(HWND dialog, int id) { return TextOf(Item(dialog, id)); }

bool IsChecked(HWND dialog, int id) {
  DWORD_PTR state = 0;
  ::SendMessageTimeoutW(Item(dialog, id), BM_GETCHECK, 0, 0, SMTO_NORMAL, kWaitMs, &state);
  // A failed or timed-out send leaves state at 0, which reads as unchecked; an indeterminate box
  // also reads false.
  return state == BST_CHECKED;
}

namespace {

// Each field that is set narrows the match, and a field left null, zero or false is not checked.
// except is tested first, and the caption is compared in full, up to 511 characters.
bool Matches(HWND w, const WindowQuery& q) {
  if (w == q.except) return false;
  if (q.visible && !::IsWindowVisible(w)) return false;
  if (q.pid) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid != q.pid) return false;
  }
  if (q.cls && ClassOf(w) != q.cls) return false;
  if (q.owner && ::GetWindow(w, GW_OWNER) != q.owner) return false;
  if (q.caption) {
    wchar_t buf[512] = {};
    ::GetWindowTextW(w, buf, int(std::size(buf)));
    if (std::wstring(buf) != q.caption) return false;
  }
  return true;
}

// Builds failure text such as "a window of class #32770 of process 1234".
std::string Describe(const WindowQuery& q) {
  std::string s = "a window";
  if (q.cls) s += " of class " + Utf8(q.cls);
  if (q.caption) s += " captioned \"" + Utf8(q.caption) + "\"";
  if (q.pid) s += " of process " + std::to_string(q.pid);
  if (q.owner) s += " owned by " + Hex(q.owner);
  return s;
}

}  // namespace

// EnumWindows visits only top-level windows, from the top of the z-order down, so child controls
// are never found and the first match is the topmost.
std::vector<HWND> FindWindows(const WindowQuery& query) {
  struct Search {
    const WindowQuery* q;
    std::vector<HWND> found;
    // A window procedure's calling convention (stdcall on 32-bit Windows), as no lambda has.
    static BOOL CALLBACK Visit(HWND w, LPARAM p) {
      auto* s = reinterpret_cast<Search*>(p);
      if (Matches(w, *s->q)) s->found.push_back(w);
      // Returning TRUE keeps the enumeration going, so every match is collected.
      return TRUE;
    }
  } search{&query, {}};
  ::EnumWindows(Search::Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls every 20 ms, and pred runs at least once, even with a zero timeout. The unsigned
// subtraction of tick counts stays right when GetTickCount wraps around.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(20);
  }
}

// Takes the first match in EnumWindows order, and throws with Describe's text when none appears in
// time.
HWND WaitWindow(const WindowQuery& query, DWORD timeoutMs) {
  HWND found = nullptr;
  if (!WaitFor(
          [&] {
            auto all = FindWindows(query);
            found = all.empty() ? nullptr : all.front();
            return found != nullptr;
          },
          timeoutMs))
    Fail(Describe(query) + " did not appear within " + std::to_string(timeoutMs) + " ms");
  return found;
}

// WM_NULL returns only once the window's thread reads messages again, so everything the thread was
// handling is done. A window that has gone away in the meantime is not a failure.
void Sync(HWND window, DWORD timeoutMs) {
  DWORD_PTR r = 0;
  if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &r) && ::IsWindow(window))
    Fail("window " + Hex(window) + " did not answer within " + std::to_string(timeoutMs) + " ms");
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // The focus is taken from the window's thread, so it can be any window of that thread; the
  // result is null when the thread's state cannot be read.
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

HWND ActiveOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  // As FocusOf, but gives the active top-level window of that thread.
  return info.hwndActive;
}

std::vector<HWND> OtherVisibleWindows(DWORD pid, HWND known) {
  // Only pid and except are set; every other field keeps WindowQuery's default.
  WindowQuery q;
  q.pid = pid;
  q.except = known;
  return FindWindows(q);
}

RECT WindowRect(HWND window) {
  // Screen coordinates of the whole window, frame included; the rectangle stays zero if the call
  // fails.
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

RECT ClientRectOnScreen(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT DialogUnitsToScreen(HWND dialog, RECT units) {
  ::MapDialogRect(dialog, &units);
  ::MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&units), 2);
  return units;
}

// An integer midpoint: {10,20,31,41} gives (20,30).
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------------------------------------
// Input

void BringToFront(HWND window) {
  // Only top-level windows can be in the foreground, so a control's root window is brought
  // forward.
  HWND top = ::GetAncestor(window, GA_ROOT);
  if (::GetForegroundWindow() == top) return;
  ::SetForegroundWindow(top);
  // SetForegroundWindow can be refused, so the change is checked by polling for up to 5 s before
  // failing.
  if (!WaitFor([&] { return ::GetForegroundWindow() == top; }, 5000))
    Fail("window " + Hex(top) + " did not become the foreground window");
  // The window's thread is left to handle its activation before any input arrives.
  Sync(top);
}

namespace {

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  // The scan code is taken from the current keyboard layout, because some programs read the scan
  // code rather than the virtual key.
  in.ki.wScan = WORD(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

void Send(std::vector<INPUT> inputs) {
  // SendInput returns how many events it inserted; anything fewer than given is a failure.
  if (::SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
    Fail("SendInput refused the input (error " + std::to_string(::GetLastError()) + ")");
}

}  // namespace

void TypeKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  // All keys go down in order and come up in reverse order, so {VK_CONTROL, 'S'} sends Ctrl down,
  // S down, S up, Ctrl up. One SendInput call keeps them together as a chord.
  for (WORD k : keys) in.push_back(Key(k, false));
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) in.push_back(Key(*it, true));
  Send(in);
}

void PressKeys(HWND window, std::initializer_list<WORD> keys) {
  // The keys go to whatever window is in the foreground, so the target's root window is brought
  // forward first.
  BringToFront(window);
  TypeKeys(keys);
  // The wait below is bounded at 2 s, and its result is ignored.
  DWORD_PTR r = 0;
  // The keys are in the thread's queue; a sent message returns once the thread reads messages again.
  ::SendMessageTimeoutW(::GetAncestor(window, GA_ROOT), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
}

void Click(HWND window) {
  BringToFront(window);
  // Clicks the middle of the window's rectangle on the screen, frame included.
  POINT p = Centre(WindowRect(window));
  // The pointer is put in place first and left to settle: the display's own pointer events must
  // not move it away between the press and the release.
  ::SetCursorPos(p.x, p.y);
  // steady counts polls in a row, 20 ms apart, that find the pointer where it was put. Three ends
  // the wait, and after 3 s the click goes ahead anyway.
  int steady = 0;
  WaitFor([&] {
    POINT now{};
    ::GetCursorPos(&now);
    if (now.x != p.x || now.y != p.y) {
      ::SetCursorPos(p.x, p.y);
      steady = 0;
      return false;
    }
    return ++steady >= 3;
  }, 3000);
  // Absolute mouse positions are given on a 0 to 65535 scale across the primary screen, rounded to
  // the nearest step. For example, x = 512 on a 1024 pixel screen gives (33554432 + 512) / 1024 =
  // 32768.
  int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dx = LONG((p.x * 65536LL + sw / 2) / sw);
  down.mi.dy = LONG((p.y * 65536LL + sh / 2) / sh);
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // The release copies the press's position, so both happen at the same point.
  INPUT up = down;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // Press, hold until the control has taken the mouse (as a button does on the press), release.
  Send({down});
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  // Waits up to 2 s for the control to capture the mouse, and releases anyway if it never does.
  WaitFor([&] { return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == window; }, 2000);
  Send({up});
  DWORD_PTR r = 0;
  ::SendMessageTimeoutW(::GetAncestor(window, GA_ROOT), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
}

// BM_CLICK is posted, not sent, so a modal window opened by the button does not hold up the
// caller.
void ClickButton(HWND dialog, int id) { ::PostMessageW(Item(dialog, id), BM_CLICK, 0, 0); }

// Notification code 0 and no control handle make the command look like one from a menu.
void PostCommand(HWND window, int id) { ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void PostSysCommand(HWND window, WPARAM command) { ::PostMessageW(window, WM_SYSCOMMAND, command, 0); }

// ---------------------------------------------------------------------------------------------
// Message boxes

MessageBoxInfo ReadMessageBox(HWND box) {
  // Walks the box's direct children in z-order and skips hidden ones.
  MessageBoxInfo info;
  info.window = box;
  wchar_t caption[512] = {};
  ::GetWindowTextW(box, caption, int(std::size(caption)));
  info.caption = caption;
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    std::wstring cls = ClassOf(c);
    LONG style = ::GetWindowLongW(c, GWL_STYLE);
    // For an icon static, the icon handle is read with STM_GETICON; for any other static, the last
    // non-empty text found wins.
    if (::lstrcmpiW(cls.c_str(), L"Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
        ::SendMessageTimeoutW(c, STM_GETICON, 0, 0, SMTO_NORMAL, kWaitMs, &icon);
        info.icon = reinterpret_cast<HICON>(icon);
        info.hasIcon = icon != 0;
      } else {
        std::wstring t = TextOf(c);
        if (!t.empty()) info.text = t;
      }
    } else if (::lstrcmpiW(cls.c_str(), L"Button") == 0) {
      // The button texts and ids are kept in step, one entry each in the same order.
      info.buttons.push_back(TextOf(c));
      info.buttonIds.push_back(::GetDlgCtrlID(c));
    }
  }
  return info;
}

// Waits for a dialog (#32770) of pid owned by owner that is of the kind isKind tells, and for its
// thread to have handled what was sent before.
static HWND WaitOwnedDialog(DWORD pid, HWND owner, HWND except, const char* kind, DWORD timeoutMs,
                            const std::function<bool(HWND)>& isKind) {
  // Looks only at #32770 dialogs of pid owned by owner, and takes the first one that isKind
  // accepts.
  WindowQuery q;
  q.pid = pid;
  q.cls = L"#32770";
  q.owner = owner;
  q.except = except;
  HWND found = nullptr;
  if (!WaitFor(
          [&] {
            for (HWND w : FindWindows(q))
              if (isKind(w)) {
                found = w;
                return true;
              }
            return false;
          },
          timeoutMs))
    Fail(std::string("no ") + kind + " owned by " + Hex(owner) + " appeared within " + std::to_string(timeoutMs) + " ms");
  // The dialog's thread is left to finish setting the dialog up before the caller reads it.
  Sync(found);
  return found;
}

MessageBoxInfo WaitMessageBox(DWORD pid, HWND owner, DWORD timeoutMs, HWND except) {
  // A file dialog is a #32770 owned by the same window: a message box has no combo box.
  HWND box = WaitOwnedDialog(pid, owner, except, "message box", timeoutMs, [](HWND w) {
    // 0x47C is the same file name box id as kFileNameBox below.
    return !::FindWindowExW(w, nullptr, L"ComboBox", nullptr) && !::GetDlgItem(w, 0x47C);
  });
  return ReadMessageBox(box);
}

void AnswerMessageBox(const MessageBoxInfo& box, int id) {
  // Throws if the box has no such button.
  HWND button = ::GetDlgItem(box.window, id);
  if (!button) Fail("the message box has no button " + std::to_string(id));
  ::PostMessageW(button, BM_CLICK, 0, 0);
  // Posts the click, then waits, with WaitFor's default bound, until the box is destroyed or
  // hidden.
  if (!WaitFor([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }))
    Fail("the message box did not close");
}

namespace {

// A w x h image of what draw(dc) paints into a 32-bit top-down bitmap whose pixels start as bg.
Image DrawnImage(int w, int h, std::uint32_t bg, const std::function<void(HDC)>& draw) {
  // The bitmap is a DIB section, so its pixels can be read straight from memory once GDI has drawn
  // into it.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  auto* px = static_cast<std::uint32_t*>(bits);
  // Each 32-bit pixel reads as 0x00RRGGBB; every pixel is set to bg before draw runs.
  std::fill(px, px + std::size_t(w) * h, bg);
  draw(dc);
  ::GdiFlush();
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(px, px + std::size_t(w) * h);
  // The top byte is not part of the colour, so it is cleared to let equal colours compare equal.
  for (auto& p : img.pixels) p &= 0xFFFFFF;
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  // The bitmap and both device contexts are released; the Image keeps its own copy of the pixels.
  return img;
}

}  // namespace

Image DrawIconImage(HICON icon, int w, int h, std::uint32_t bg) {
  // DI_NORMAL draws the icon with its mask, so its transparent parts keep bg, scaled to w by h at
  // the top-left.
  return DrawnImage(w, h, bg, [&](HDC dc) { ::DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL); });
}

namespace {

int Distance(std::uint32_t a, std::uint32_t b) {
  // Sums the absolute differences of the three channels, from 0 for equal colours up to 765.
  return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

}  // namespace

bool ShowsStopIcon(const MessageBoxInfo& box) {
  if (!box.hasIcon) return false;
  HWND iconControl = nullptr;
  // If several visible icon statics exist, the last one in z-order is used.
  for (HWND c = ::GetWindow(box.window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c) && (::GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        ::lstrcmpiW(ClassOf(c).c_str(), L"Static") == 0)
      iconControl = c;
  if (!iconControl) return false;
  Sync(box.window);
  Image shown = CaptureWindow(iconControl);
  // A width of 0 means the capture came back empty.
  if (shown.width == 0) return false;
  // The control's own background shows at its corner; draw each candidate icon over it and see
  // which one the control shows.
  std::uint32_t bg = shown.At(0, 0);
  // Each candidate is drawn at the system icon size and compared with the top-left corner of the
  // control's capture.
  int w = ::GetSystemMetrics(SM_CXICON), h = ::GetSystemMetrics(SM_CYICON);
  if (shown.width < w || shown.height < h) return false;
  auto difference = [&](LPCWSTR id) {
    Image want = DrawIconImage(::LoadIconW(nullptr, id), w, h, bg);
    long d = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d += Distance(want.At(x, y), shown.At(x, y));
    return d;
  };
  // IDI_HAND is the stop icon; the result is true only when it is strictly closer than each of the
  // other four, so a tie gives false.
  long hand = difference(IDI_HAND);
  return hand < difference(IDI_EXCLAMATION) && hand < difference(IDI_ASTERISK) &&
         hand < difference(IDI_QUESTION) && hand < difference(IDI_APPLICATION);
}

bool FindIcon(const Image& shot, HICON icon, int w, int h, POINT* where) {
  // A pixel is opaque where the icon looks the same over black and over white.
  Image onBlack = DrawIconImage(icon, w, h, 0x000000), onWhite = DrawIconImage(icon, w, h, 0xFFFFFF);
  std::vector<std::pair<int, int>> opaque;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (onBlack.At(x, y) == onWhite.At(x, y)) opaque.emplace_back(x, y);
  // A 32 by 32 icon, for example, needs at least 256 opaque pixels.
  if (opaque.size() < std::size_t(w * h / 4)) return false;  // nearly nothing to look for
  // Tries every offset where the icon fits and stops at the first match, scanning row by row from
  // the top-left.
  for (int oy = 0; oy + h <= shot.height; ++oy)
    for (int ox = 0; ox + w <= shot.width; ++ox) {
      bool same = true;
      for (auto [x, y] : opaque)
        if (Distance(shot.At(ox + x, oy + y), onBlack.At(x, y)) > 24) {
          same = false;
          break;
        }
      if (same) {
        // where is optional: it may be null when only the yes or no answer is wanted.
        if (where) *where = {ox, oy};
        return true;
      }
    }
  return false;
}

// ---------------------------------------------------------------------------------------------
// File dialogs

namespace {
constexpr int kFileNameBox = 0x47C;  // the file name combo box of the common dialogs
constexpr int kFileTypeBox = 0x470;  // the file type combo box
}  // namespace

HWND WaitFileDialog(DWORD pid, HWND owner, DWORD timeoutMs) {
  // A file dialog is told apart from other owned dialogs by its file name box.
  return WaitOwnedDialog(pid, owner, nullptr, "file dialog", timeoutMs,
                         [](HWND w) { return ::GetDlgItem(w, kFileNameBox) != nullptr; });
}

void ChooseFile(HWND fileDialog, const fs::path& path) {
  HWND box = Item(fileDialog, kFileNameBox);
  std::wstring p = path.wstring();
  DWORD_PTR r = 0;
  ::SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(p.c_str()), SMTO_NORMAL, kWaitMs, &r);
  // Reading the text back checks that the box took the whole path before OK is pressed.
  if (TextOf(box) != p) Fail("the file name box did not take " + Utf8(p));
  // Posted, not sent: the dialog may now ask a question of its own, and waits for the answer.
  ::PostMessageW(fileDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(fileDialog, IDOK)));
}

void CancelFileDialog(HWND fileDialog) {
  ::PostMessageW(fileDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(fileDialog, IDCANCEL)));
  // Waits for the dialog to be destroyed; hidden is not enough.
  if (!WaitFor([&] { return !::IsWindow(fileDialog); })) Fail("the file dialog did not close on Cancel");
}

std::vector<std::wstring> FileDialogFilters(HWND fileDialog) {
  std::vector<std::wstring> filters;
  HWND combo = Item(fileDialog, kFileTypeBox);
  DWORD_PTR count = 0;
  ::SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_NORMAL, kWaitMs, &count);
  // At most 64 entries are read, each up to 511 characters. A send that fails or times out leaves
  // count at 0, which gives no filters.
  for (DWORD_PTR i = 0; i < count && i < 64; ++i) {
    wchar_t buf[512] = {};
    DWORD_PTR n = 0;
    ::SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL, kWaitMs, &n);
    filters.emplace_back(buf);
  }
  return filters;
}

// ---------------------------------------------------------------------------------------------
// Screen captures

Image CaptureScreen(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // An empty or inverted rectangle gives an Image of width 0, which callers treat as no capture.
  if (w <= 0 || h <= 0) return {};
  HDC screen = ::GetDC(nullptr);
  // CAPTUREBLT copies layered windows as well, so the image holds what is actually on the screen.
  Image img = DrawnImage(w, h, 0, [&](HDC dc) {
    ::BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  });
  ::ReleaseDC(nullptr, screen);
  return img;
}

// Captures the screen under the window's rectangle, so any window lying over it shows in the image
// too.
Image CaptureWindow(HWND window) { return CaptureScreen(WindowRect(window)); }

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  // The 256-entry table of the reflected CRC-32 used by PNG is built once, on the first call.
  // Passing an earlier result as crc carries the sum on across pieces.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Most significant byte first: 13 becomes 00 00 00 0D.
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// Writes a chunk as length, type, data, and then a CRC that covers the type and the data but not
// the length.
void Chunk(std::vector<std::uint8_t>& png, const char type[4], const std::vector<std::uint8_t>& data) {
  Put32be(png, std::uint32_t(data.size()));
  std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32be(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

void SavePng(const Image& image, const fs::path& path) {
  // Raw scan lines: a filter byte of 0, then red, green, blue of each pixel.
  std::vector<std::uint8_t> raw;
  // Each row takes 1 + 3 × width bytes: a width of 100 makes 301 bytes.
  raw.reserve(std::size_t(image.height) * (1 + 3 * image.width));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t c = image.At(x, y);
      raw.push_back(std::uint8_t(Red(c)));
      raw.push_back(std::uint8_t(Green(c)));
      raw.push_back(std::uint8_t(Blue(c)));
    }
  }
  // A zlib stream of stored (uncompressed) deflate blocks, with its Adler-32 check.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t pos = 0;
  // A do-while writes at least one block, so an image with no rows still makes a valid stream.
  do {
    // A stored block holds at most 65535 bytes: 200000 raw bytes become blocks of 65535, 65535,
    // 65535 and 3395, and only the last has the final flag.
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    // The final-block bit, with block type 0 for stored.
    z.push_back(last ? 1 : 0);
    // LEN and then NLEN, its ones' complement, each written least significant byte first.
    z.push_back(std::uint8_t(n));
    z.push_back(std::uint8_t(n >> 8));
    z.push_back(std::uint8_t(~n));
    z.push_back(std::uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, with both sums kept modulo 65521 and written as b then a,
  // most significant byte first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32be(z, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Put32be(ihdr, std::uint32_t(image.width));
  Put32be(ihdr, std::uint32_t(image.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, no filter, no interlace
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  // WriteFileBytes throws if the file cannot be written.
  WriteFileBytes(path, png);
}

Image Screenshot(HWND window, const std::wstring& name) {
  // Sync first so the window has painted what it was last asked to before the capture. An empty
  // capture is not saved, but is still returned.
  Sync(window);
  Image img = CaptureWindow(window);
  if (img.width > 0) SavePng(img, ScreenshotDir() / (name + L".png"));
  return img;
}

}  // namespace winbench
