#include "winbench/input.h"

#include <iterator>
#include <string>
#include <vector>

#include "winbench/internal.h"
#include "winbench/windows_found.h"

namespace winbench {

using internal::Fail;
using internal::Hex;

namespace {

// The display tells a program of a change of the keyboard focus after the system has made it (X's
// FocusIn and KeymapNotify, under Wine), and a program that reads that news while keys are on
// their way takes the display's word for the keys that are down: it lets go of any key held by
// the input, and an Alt+M becomes a plain M. So no key is sent before the window's thread
// has read what the display has to say about the windows shown and hidden before: a round trip
// to the thread (which sends the display its requests as it waits for messages), one to the
// display (which answers once it has handled those requests, and has sent their events), and one
// to the thread again (which reads those events as it takes the next message).
void SettleDisplay(HWND top) {
  Sync(top);
  HDC screen = ::GetDC(nullptr);
  ::GetPixel(screen, 0, 0);  // read from the display itself, so answered only after it
  ::ReleaseDC(nullptr, screen);
  Sync(top);
}

}  // namespace

namespace {

// Input goes to the focus of the foreground window's thread, or to its active window: the system
// drops a key that comes while the thread has taken neither yet (it does so on its own, after the
// window has become the foreground one: a program just started, a box just shown).
bool InFront(HWND top) {
  if (::GetForegroundWindow() != top || ActiveOf(top) != top) return false;
  HWND focus = FocusOf(top);
  return focus == top || ::IsChild(top, focus);
}

}  // namespace

void BringToFront(HWND window) {
  HWND top = ::GetAncestor(window, GA_ROOT);
  auto ready = [&] { return InFront(top); };
  if (!ready()) {
    if (::GetForegroundWindow() != top) ::SetForegroundWindow(top);
    if (!WaitFor(ready, 5000))
      Fail("window " + Hex(top) + " did not become the active foreground window with the keyboard focus (foreground " +
           Hex(::GetForegroundWindow()) + ", its thread's active window " + Hex(ActiveOf(top)) + ", focus " +
           Hex(FocusOf(top)) + ")");
  }
  SettleDisplay(top);
}

namespace {

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = WORD(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

void Send(std::vector<INPUT> inputs) {
  if (::SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
    Fail("SendInput refused the input (error " + std::to_string(::GetLastError()) + ")");
}

// The input is in the thread's queue; a sent message returns once the thread reads messages again.
void SettleInput(HWND window) {
  DWORD_PTR r = 0;
  HWND top = ::GetAncestor(window, GA_ROOT);
  if (!::SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &r) && ::IsWindow(top))
    Fail("window " + Hex(top) + " did not read its input within " + std::to_string(kWaitMs) + " ms");
}

}  // namespace

void TypeKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) in.push_back(Key(k, false));
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) in.push_back(Key(*it, true));
  Send(in);
}

void PressKeys(HWND window, std::initializer_list<WORD> keys) {
  BringToFront(window);
  TypeKeys(keys);
  SettleInput(window);
}

namespace {

// The modifiers that the system does not see down now. GetAsyncKeyState reads the state of the
// whole desktop, which is what Wine's display driver sets back when it adjusts the keys to the
// display's, and which decides what a key sent next is taken with (Alt: WM_SYSKEYDOWN).
std::vector<WORD> LetGo(std::initializer_list<WORD> modifiers) {
  std::vector<WORD> up;
  for (WORD m : modifiers)
    if (!(::GetAsyncKeyState(m) & 0x8000)) up.push_back(m);
  return up;
}

std::string KeyNames(const std::vector<WORD>& keys) {
  std::string names;
  for (WORD k : keys) {
    wchar_t name[64] = L"";
    ::GetKeyNameTextW(LONG(::MapVirtualKeyW(k, MAPVK_VK_TO_VSC)) << 16, name, 64);
    names += (names.empty() ? "" : ", ") + Utf8(name) + " (VK " + std::to_string(k) + ")";
  }
  return names;
}

}  // namespace

void PressChord(HWND window, std::initializer_list<WORD> modifiers, WORD key,
                const std::function<void()>& whileHeld) {
  std::vector<WORD> toPress(modifiers);
  for (int press = 1;; ++press) {
    // Again in front each time: what let a modifier go may have been the focus moving away.
    BringToFront(window);
    std::vector<INPUT> in;
    for (WORD m : toPress) in.push_back(Key(m, false));
    Send(in);
    // The thread has read the modifiers, and what the display had to tell it meanwhile.
    SettleInput(window);
    SettleDisplay(::GetAncestor(window, GA_ROOT));
    if (whileHeld) whileHeld();
    toPress = LetGo(modifiers);
    // A focus change read late may also have taken the window out of the front: then again.
    const bool inFront = InFront(::GetAncestor(window, GA_ROOT));
    if (toPress.empty() && inFront) break;
    if (press == kChordPresses) {
      // Those still down are let go; a release of one already up could be taken for a tap of
      // it (Alt alone opens the menu bar).
      std::vector<INPUT> release;
      for (WORD m : modifiers)
        if (::GetAsyncKeyState(m) & 0x8000) release.push_back(Key(m, true));
      if (!release.empty()) Send(release);
      if (toPress.empty())
        Fail("window " + Hex(::GetAncestor(window, GA_ROOT)) + " left the front each of the " +
             std::to_string(kChordPresses) + " times the chord's modifiers were pressed: the key was not sent");
      Fail("the chord's modifier " + KeyNames(toPress) + " was let go by the system each of the " +
           std::to_string(kChordPresses) + " times it was pressed: the key was not sent");
    }
  }
  std::vector<INPUT> in{Key(key, false), Key(key, true)};
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) in.push_back(Key(*it, true));
  Send(in);
  SettleInput(window);
}

void RestPointer(POINT p) {
  ::SetCursorPos(p.x, p.y);
  int steady = 0;
  const bool settled = WaitFor([&] {
    POINT now{};
    ::GetCursorPos(&now);
    if (now.x != p.x || now.y != p.y) {
      ::SetCursorPos(p.x, p.y);
      steady = 0;
      return false;
    }
    return ++steady >= 3;
  }, 3000);
  if (!settled) {
    POINT now{};
    ::GetCursorPos(&now);
    Fail("the pointer did not stay at " + std::to_string(p.x) + "," + std::to_string(p.y) + " (it is at " +
         std::to_string(now.x) + "," + std::to_string(now.y) + ")");
  }
}

void Click(HWND window) {
  BringToFront(window);
  POINT p = Centre(WindowRect(window));
  // The pointer is put in place first and left to settle: the display's own pointer events must
  // not move it away between the press and the release.
  RestPointer(p);
  int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dx = LONG((p.x * 65536LL + sw / 2) / sw);
  down.mi.dy = LONG((p.y * 65536LL + sh / 2) / sh);
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  INPUT up = down;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // Press, hold until the control has taken the mouse (as a button does on the press), release.
  Send({down});
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  const bool taken = WaitFor([&] { return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == window; }, 5000);
  Send({up});  // released all the same: no button is left held down for what comes next
  if (!taken)
    Fail("window " + Hex(window) + " did not take the mouse on the press (the mouse is with " + Hex(info.hwndCapture) +
         ", the window under the pointer is " + Hex(::WindowFromPoint(p)) + ")");
  SettleInput(window);
}

void ClickButton(HWND dialog, int id) { ::PostMessageW(Item(dialog, id), BM_CLICK, 0, 0); }

void PostCommand(HWND window, int id) { ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void PostSysCommand(HWND window, WPARAM command) { ::PostMessageW(window, WM_SYSCOMMAND, command, 0); }

}  // namespace winbench
