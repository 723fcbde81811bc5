#include "winbench/message_boxes.h"

#include <iterator>
#include <utility>

#include "winbench/capture.h"
#include "winbench/file_dialogs.h"
#include "winbench/internal.h"
#include "winbench/windows_found.h"

namespace winbench {

using internal::Fail;

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.window = box;
  // Asked with a time limit: the box may be a window of another thread of this process, which
  // GetWindowText would wait for without end.
  info.caption = TextOf(box);
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    std::wstring cls = ClassOf(c);
    LONG style = ::GetWindowLongW(c, GWL_STYLE);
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
      info.buttons.push_back(TextOf(c));
      info.buttonIds.push_back(::GetDlgCtrlID(c));
    }
  }
  return info;
}

MessageBoxInfo WaitMessageBox(DWORD pid, HWND owner, DWORD timeoutMs, HWND except) {
  // A file dialog is a #32770 owned by the same window: a message box has no combo box.
  HWND box = internal::WaitOwnedDialog(pid, owner, except, "message box", timeoutMs, [](HWND w) {
    return !::FindWindowExW(w, nullptr, L"ComboBox", nullptr) && !::GetDlgItem(w, kFileNameBox);
  });
  return ReadMessageBox(box);
}

void AnswerMessageBox(const MessageBoxInfo& box, int id) {
  HWND button = ::GetDlgItem(box.window, id);
  if (!button) Fail("the message box has no button " + std::to_string(id));
  ::PostMessageW(button, BM_CLICK, 0, 0);
  if (!WaitFor([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }))
    Fail("the message box did not close");
}

bool WithinWorkArea(const MessageBoxInfo& box) {
  RECT r{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetWindowRect(box.window, &r) ||
      !::GetMonitorInfoW(::MonitorFromWindow(box.window, MONITOR_DEFAULTTONEAREST), &monitor))
    Fail("cannot tell where the message box lies");
  const RECT& work = monitor.rcWork;
  return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

bool ShowsStopIcon(const MessageBoxInfo& box) {
  if (!box.hasIcon) return false;
  HWND iconControl = nullptr;
  for (HWND c = ::GetWindow(box.window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c) && (::GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        ::lstrcmpiW(ClassOf(c).c_str(), L"Static") == 0)
      iconControl = c;
  if (!iconControl) return false;
  // The control's own background shows at its corner, and all over it until the icon is drawn
  // and has reached the screen: a box just shown, on a loaded machine, may not have painted yet.
  int w = ::GetSystemMetrics(SM_CXICON), h = ::GetSystemMetrics(SM_CYICON);
  WaitPainted(box.window);
  Image shown;
  std::uint32_t bg = 0;
  // Drawn: something besides the background, and the same on two captures in a row.
  const bool drawn = WaitFor([&] {
    Image now = CaptureWindow(iconControl);
    const bool same = now.width == shown.width && now.height == shown.height && now.pixels == shown.pixels;
    shown = std::move(now);
    if (!same || shown.width < w || shown.height < h) return false;
    bg = shown.At(0, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (shown.At(x, y) != bg) return true;
    return false;
  });
  if (!drawn) return false;
  // Draw each candidate icon over the background and see which one the control shows.
  auto difference = [&](LPCWSTR id) {
    Image want = DrawIconImage(::LoadIconW(nullptr, id), w, h, bg);
    long d = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d += internal::Distance(want.At(x, y), shown.At(x, y));
    return d;
  };
  long hand = difference(IDI_HAND);
  return hand < difference(IDI_EXCLAMATION) && hand < difference(IDI_ASTERISK) &&
         hand < difference(IDI_QUESTION) && hand < difference(IDI_APPLICATION);
}

AnsweredBox AnswerOwnMessageBox(const std::function<void()>& show, const std::function<HWND()>& owner,
                                const std::function<void()>& finally) {
  AnsweredBox seen;
  RunBeside(show, [&] {
    std::string failure;
    try {
      HWND by = owner ? owner() : nullptr;
      MessageBoxInfo box = WaitMessageBox(::GetCurrentProcessId(), by);
      seen.box = box;
      // The icon by the one the box holds, not off the screen: the screen is read through the X
      // server, and a read from this second thread while the box's thread makes X calls of its own
      // has been seen to stop both inside libX11 (XGetImage here, an extension's set-up there).
      // In one process the system's shared icons have one handle each.
      seen.stopIcon = box.hasIcon && box.icon == ::LoadIconW(nullptr, IDI_HAND);
      seen.withinWorkArea = WithinWorkArea(box);
      AnswerMessageBox(box, IDOK);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    try {
      if (finally) finally();  // also where the box was not answered, to end what show runs
    } catch (const std::exception& e) {
      if (failure.empty()) failure = e.what();
    }
    if (!failure.empty()) Fail(failure);
  });
  return seen;
}

}  // namespace winbench
