#include "framework/dialog_layout.h"

#include <cstddef>
#include <cstring>

namespace {

// Where the fields the framework reads lie in the two kinds of dialog template. The classic one is
// the platform's DLGTEMPLATE; the extended one (DLGTEMPLATEEX) has no declaration in the headers:
//   WORD dlgVer (1), WORD signature (0xFFFF), DWORD helpID, DWORD exStyle, DWORD style,
//   WORD cDlgItems, short x, y, cx, cy, then the variable-length menu, class and title.
constexpr size_t kClassicStyleAt = offsetof(DLGTEMPLATE, style);
constexpr size_t kClassicPlacementAt = offsetof(DLGTEMPLATE, x);  // x, y, cx, cy: four shorts
constexpr size_t kExtendedVersionAt = 0;
constexpr size_t kExtendedSignatureAt = 2;
constexpr size_t kExtendedStyleAt = 12;
constexpr size_t kExtendedPlacementAt = 18;
constexpr size_t kExtendedFixedPartLength = kExtendedPlacementAt + 4 * sizeof(short);
constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedSignature = 0xFFFF;

static_assert(kClassicStyleAt == 0 && kClassicPlacementAt == 10);
static_assert(sizeof(DLGTEMPLATE) <= kExtendedFixedPartLength);  // every field read lies in either

template <typename T>
T ReadAt(const BYTE* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

bool ReadDialogTemplate(HINSTANCE hInstance, UINT nIDTemplate, DialogTemplateInfo* info) {
  HRSRC resource = ::FindResourceA(hInstance, MAKEINTRESOURCEA(nIDTemplate), RT_DIALOG);
  if (resource == nullptr) return false;
  HGLOBAL loaded = ::LoadResource(hInstance, resource);
  const auto* data = static_cast<const BYTE*>(::LockResource(loaded));
  if (data == nullptr || ::SizeofResource(hInstance, resource) < kExtendedFixedPartLength) return false;

  const bool extended = ReadAt<WORD>(data, kExtendedVersionAt) == kExtendedVersion &&
                        ReadAt<WORD>(data, kExtendedSignatureAt) == kExtendedSignature;
  const size_t styleAt = extended ? kExtendedStyleAt : kClassicStyleAt;
  const size_t placementAt = extended ? kExtendedPlacementAt : kClassicPlacementAt;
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
