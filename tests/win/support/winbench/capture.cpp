#include "winbench/capture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "winbench/folders.h"
#include "winbench/internal.h"
#include "winbench/png.h"
#include "winbench/windows_found.h"

namespace winbench {

Image internal::DrawnImage(int w, int h, std::uint32_t bg, const std::function<void(HDC)>& draw) {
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
  std::fill(px, px + std::size_t(w) * h, bg);
  draw(dc);
  ::GdiFlush();
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(px, px + std::size_t(w) * h);
  for (auto& p : img.pixels) p &= 0xFFFFFF;
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return img;
}

int internal::Distance(std::uint32_t a, std::uint32_t b) {
  return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

Image CaptureScreen(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  HDC screen = ::GetDC(nullptr);
  Image img = internal::DrawnImage(w, h, 0, [&](HDC dc) {
    ::BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  });
  ::ReleaseDC(nullptr, screen);
  return img;
}

Image CaptureWindow(HWND window) { return CaptureScreen(WindowRect(window)); }

Image DrawIconImage(HICON icon, int w, int h, std::uint32_t bg) {
  return internal::DrawnImage(w, h, bg, [&](HDC dc) { ::DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL); });
}

bool FindIcon(const Image& shot, HICON icon, int w, int h, POINT* where) {
  // A pixel is opaque where the icon looks the same over black and over white.
  Image onBlack = DrawIconImage(icon, w, h, 0x000000), onWhite = DrawIconImage(icon, w, h, 0xFFFFFF);
  std::vector<std::pair<int, int>> opaque;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (onBlack.At(x, y) == onWhite.At(x, y)) opaque.emplace_back(x, y);
  if (opaque.size() < std::size_t(w * h / 4)) return false;  // nearly nothing to look for
  for (int oy = 0; oy + h <= shot.height; ++oy)
    for (int ox = 0; ox + w <= shot.width; ++ox) {
      bool same = true;
      for (auto [x, y] : opaque)
        if (internal::Distance(shot.At(ox + x, oy + y), onBlack.At(x, y)) > 24) {
          same = false;
          break;
        }
      if (same) {
        if (where) *where = {ox, oy};
        return true;
      }
    }
  return false;
}

bool AwaitsPaint(HWND window) {
  struct Search {
    bool pending = false;
    static BOOL CALLBACK Visit(HWND child, LPARAM p) {
      auto* s = reinterpret_cast<Search*>(p);
      s->pending = s->pending || ::GetUpdateRect(child, nullptr, FALSE);
      return !s->pending;
    }
  } search;
  search.pending = ::GetUpdateRect(window, nullptr, FALSE) != FALSE;
  if (!search.pending) ::EnumChildWindows(window, Search::Visit, reinterpret_cast<LPARAM>(&search));
  return search.pending;
}

void WaitPainted(HWND window, DWORD timeoutMs) {
  // Painting comes after every other message of the window's thread: first the messages, then
  // the paint they left.
  Sync(window, timeoutMs);
  if (!WaitFor([&] { return !AwaitsPaint(window); }, timeoutMs))
    internal::Fail("window " + internal::Hex(window) + " did not paint within " + std::to_string(timeoutMs) + " ms");
  Sync(window, timeoutMs);
}

Image Screenshot(HWND window, const std::wstring& name) {
  WaitPainted(window);
  Image img = CaptureWindow(window);
  if (img.width > 0) SavePng(img, ScreenshotDir() / (name + L".png"));
  return img;
}

}  // namespace winbench
