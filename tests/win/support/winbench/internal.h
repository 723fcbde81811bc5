#pragma once
// Pieces the bench's own sources share with one another; the tests do not use them.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "winbench/basics.h"
#include "winbench/capture.h"

namespace winbench::internal {

[[noreturn]] void Fail(const std::string& what);
// A pointer or handle as text, for messages.
std::string Hex(const void* p);

// Waits for a dialog (#32770) of pid owned by owner that is of the kind isKind tells, and for its
// thread to have handled what was sent before.
HWND WaitOwnedDialog(DWORD pid, HWND owner, HWND except, const char* kind, DWORD timeoutMs,
                     const std::function<bool(HWND)>& isKind);

// A w x h image of what draw(dc) paints into a 32-bit top-down bitmap whose pixels start as bg.
Image DrawnImage(int w, int h, std::uint32_t bg, const std::function<void(HDC)>& draw);

// How far two colours lie apart: the sum of the differences of their channels.
int Distance(std::uint32_t a, std::uint32_t b);

}  // namespace winbench::internal
