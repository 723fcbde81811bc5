#include "winbench/input.h"

#include <iterator>
#include <vector>

#include "winbench/internal.h"
#include "winbench/windows_found.h"

namespace winbench {

using internal::Fail;
using internal::Hex;

void BringToFront(HWND window) {
  HWND top = ::GetAncestor(window, GA_ROOT);
  if (::GetForegroundWindow() == top) return;
  ::SetForegroundWindow(top);
  if (!WaitFor([&] { return ::GetForegroundWindow() == top; }, 5000))
    Fail("window " + Hex(top) + " did not become the foreground window");
  Sync(top);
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
  ::SendMessageTimeoutW(::GetAncestor(window, GA_ROOT), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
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

void Click(HWND window) {
  BringToFront(window);
  POINT p = Centre(WindowRect(window));
  // The pointer is put in place first and left to settle: the display's own pointer events must
  // not move it away between the press and the release.
  ::SetCursorPos(p.x, p.y);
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
  WaitFor([&] { return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == window; }, 2000);
  Send({up});
  SettleInput(window);
}

void ClickButton(HWND dialog, int id) { ::PostMessageW(Item(dialog, id), BM_CLICK, 0, 0); }

void PostCommand(HWND window, int id) { ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void PostSysCommand(HWND window, WPARAM command) { ::PostMessageW(window, WM_SYSCOMMAND, command, 0); }

}  // namespace winbench
