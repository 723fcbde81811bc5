// wnd.h included first: the system's headers after it keep the macros they expand to (SNDMSG is
// SendMessage), and CWnd's members of those names work beside them.
#include "framework/wnd.h"

#include <commctrl.h>
#include <windowsx.h>

#include <gtest/gtest.h>

TEST(Wnd, SystemMacrosWorkAfterIt) {
  HWND box = ::CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 20, 20, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(box, nullptr);
  Button_SetCheck(box, BST_CHECKED);
  EXPECT_EQ(Button_GetCheck(box), BST_CHECKED);
  CWnd wnd;
  wnd.m_hWnd = box;
  EXPECT_EQ(wnd.SendMessage(BM_GETCHECK), BST_CHECKED);
  wnd.m_hWnd = nullptr;
  ::DestroyWindow(box);
}
