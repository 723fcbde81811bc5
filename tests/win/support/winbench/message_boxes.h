#pragma once
// Message boxes of another process: found, read (caption, text, icon, buttons) and answered.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "winbench/basics.h"

namespace winbench {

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
// True when the box shows the stop sign: its icon is the system's IDI_HAND, compared by pixels
// once the control has drawn an icon on the screen.
bool ShowsStopIcon(const MessageBoxInfo& box);
// True when the box lies wholly within the work area of the screen it is shown on.
bool WithinWorkArea(const MessageBoxInfo& box);

// A message box of the test's own process, as it was while it was up.
struct AnsweredBox {
  MessageBoxInfo box;
  bool stopIcon = false;        // the icon it holds is the system's stop icon (not read off the screen)
  bool withinWorkArea = false;  // WithinWorkArea
};
// Runs show on this thread while another thread waits for the message box that show puts up,
// owned by the window that owner returns there (any window where owner is empty), reads it and
// presses OK; then, also where any of that failed, runs finally there (to end what show runs).
// What went wrong on the other thread is thrown here once show has returned (RunBeside).
AnsweredBox AnswerOwnMessageBox(const std::function<void()>& show, const std::function<HWND()>& owner = {},
                                const std::function<void()>& finally = {});

}  // namespace winbench
