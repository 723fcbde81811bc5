#pragma once
// What the screen shows: captures of windows and rectangles, icons drawn for comparison, and the
// screenshots saved for people to look at.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "winbench/basics.h"

namespace winbench {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

inline int Red(std::uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(std::uint32_t c) { return c & 0xFF; }

// What the screen shows inside r.
Image CaptureScreen(const RECT& r);
// What the screen shows of the window (its outer rectangle).
Image CaptureWindow(HWND window);
// The pixels of icon drawn at w x h over a plain background of colour bg.
Image DrawIconImage(HICON icon, int w, int h, std::uint32_t bg);
// Where the screen shows icon (drawn at w x h) inside shot: compares the icon's opaque pixels at
// every place; returns false when it shows nowhere.
bool FindIcon(const Image& shot, HICON icon, int w, int h, POINT* where = nullptr);
// The window, or one of its child windows, still has a part to repaint.
bool AwaitsPaint(HWND window);
// Waits until the window and each of its controls has painted what it was asked to (no part of
// any of them waits for a repaint): a capture before that can show a control as a blank box.
void WaitPainted(HWND window, DWORD timeoutMs = kWaitMs);
// Captures window once it has painted and saves it as ScreenshotDir()/name.png; returns the
// capture.
Image Screenshot(HWND window, const std::wstring& name);

}  // namespace winbench
