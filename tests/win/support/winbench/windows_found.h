#pragma once
// Finding the windows of another process, waiting for them, and reading their texts, states and
// places on the screen.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "winbench/basics.h"

namespace winbench {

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

}  // namespace winbench
