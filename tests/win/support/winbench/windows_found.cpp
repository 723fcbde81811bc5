#include "winbench/windows_found.h"

#include <algorithm>
#include <iterator>

#include "winbench/internal.h"

namespace winbench {

using internal::Fail;
using internal::Hex;

std::wstring ClassOf(HWND window) {
  wchar_t buf[256] = {};
  ::GetClassNameW(window, buf, int(std::size(buf)));
  return buf;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT reaches controls of other processes too (GetWindowText would not ask them).
  wchar_t buf[2048] = {};
  DWORD_PTR n = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buf), reinterpret_cast<LPARAM>(buf), SMTO_NORMAL,
                             kWaitMs, &n))
    Fail("window " + Hex(window) + " did not answer WM_GETTEXT (error " + std::to_string(::GetLastError()) + ")");
  return std::wstring(buf, std::min<std::size_t>(n, std::size(buf) - 1));
}

HWND Item(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  if (!item) Fail("window " + Hex(dialog) + " has no control " + std::to_string(id));
  return item;
}

std::wstring ItemText(HWND dialog, int id) { return TextOf(Item(dialog, id)); }

bool IsChecked(HWND dialog, int id) {
  DWORD_PTR state = 0;
  if (!::SendMessageTimeoutW(Item(dialog, id), BM_GETCHECK, 0, 0, SMTO_NORMAL, kWaitMs, &state))
    Fail("control " + std::to_string(id) + " of window " + Hex(dialog) + " did not answer BM_GETCHECK (error " +
         std::to_string(::GetLastError()) + ")");
  return state == BST_CHECKED;
}

namespace {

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

std::string Describe(const WindowQuery& q) {
  std::string s = "a window";
  if (q.cls) s += " of class " + Utf8(q.cls);
  if (q.caption) s += " captioned \"" + Utf8(q.caption) + "\"";
  if (q.pid) s += " of process " + std::to_string(q.pid);
  if (q.owner) s += " owned by " + Hex(q.owner);
  return s;
}

}  // namespace

std::vector<HWND> FindWindows(const WindowQuery& query) {
  struct Search {
    const WindowQuery* q;
    std::vector<HWND> found;
    // A window procedure's calling convention (stdcall on 32-bit Windows), as no lambda has.
    static BOOL CALLBACK Visit(HWND w, LPARAM p) {
      auto* s = reinterpret_cast<Search*>(p);
      if (Matches(w, *s->q)) s->found.push_back(w);
      return TRUE;
    }
  } search{&query, {}};
  ::EnumWindows(Search::Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(20);
  }
}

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

void Sync(HWND window, DWORD timeoutMs) {
  DWORD_PTR r = 0;
  if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &r) && ::IsWindow(window))
    Fail("window " + Hex(window) + " did not answer within " + std::to_string(timeoutMs) + " ms");
}

HWND internal::WaitOwnedDialog(DWORD pid, HWND owner, HWND except, const char* kind, DWORD timeoutMs,
                               const std::function<bool(HWND)>& isKind) {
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
  Sync(found);
  return found;
}

namespace {

// What the thread of window tells of its focus, active window and capture; all empty when it
// tells nothing.
GUITHREADINFO ThreadInfoOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return GUITHREADINFO{};
  return info;
}

}  // namespace

HWND FocusOf(HWND window) { return ThreadInfoOf(window).hwndFocus; }

HWND ActiveOf(HWND window) { return ThreadInfoOf(window).hwndActive; }

std::vector<HWND> OtherVisibleWindows(DWORD pid, HWND known) {
  WindowQuery q;
  q.pid = pid;
  q.except = known;
  return FindWindows(q);
}

RECT WindowRect(HWND window) {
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

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace winbench
