#include "framework/dialog_layout.h"

#include <cstring>

namespace {

template <typename T>
T ReadAt(const BYTE* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

bool ReadDialogTemplate(HINSTANCE hInstance, UINT nIDTemplate, DialogTemplateInfo* info) {
  HRSRC resource = ::FindResourceA(hInstance, MAKEINTRESOURCEA(nIDTemplate), MAKEINTRESOURCEA(5));
  if (resource == nullptr) return false;
  HGLOBAL loaded = ::LoadResource(hInstance, resource);
  const auto* data = static_cast<const BYTE*>(::LockResource(loaded));
  if (data == nullptr || ::SizeofResource(hInstance, resource) < 26) return false;

  // An extended template starts with version 1 and the signature 0xFFFF.
  const bool extended = ReadAt<WORD>(data, 0) == 1 && ReadAt<WORD>(data, 2) == 0xFFFF;
  const size_t styleAt = extended ? 12 : 0;
  const size_t placementAt = extended ? 18 : 10;  // x, y, cx, cy: four shorts
  info->style = ReadAt<DWORD>(data, styleAt);
  info->x = ReadAt<short>(data, placementAt);
  info->y = ReadAt<short>(data, placementAt + 2);
  info->cx = ReadAt<short>(data, placementAt + 4);
  info->cy = ReadAt<short>(data, placementAt + 6);
  return true;
}

void CentreDialogIfAtOrigin(HWND hwnd, const DialogTemplateInfo& info) {
  if (info.x != 0 || info.y != 0 || (info.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) != 0)
    return;

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;

  RECT area = work;
  HWND owner = ::GetWindow(hwnd, GW_OWNER);
  if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &area);

  RECT window;
  ::GetWindowRect(hwnd, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  int x = (area.left + area.right - width) / 2;
  int y = (area.top + area.bottom - height) / 2;

  // Keep the whole dialog on the screen, its top-left corner first.
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = work.bottom - height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GrowDialogForMenuBar(HWND hwnd, const DialogTemplateInfo& info) {
  if (::GetMenu(hwnd) == nullptr) return;
  RECT wanted = {0, 0, info.cx, info.cy};
  ::MapDialogRect(hwnd, &wanted);
  RECT client;
  ::GetClientRect(hwnd, &client);
  const int missing = wanted.bottom - client.bottom;
  if (missing <= 0) return;

  RECT window;
  ::GetWindowRect(hwnd, &window);
  ::SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + missing,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
