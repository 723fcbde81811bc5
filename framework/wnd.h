#pragma once
// A window of the program, as far as its handlers need one: a handle, a message map, and thin
// wrappers over the calls they make.
#include <windows.h>

// <windows.h> maps SendMessage and MessageBox to their ...A or ...W function by whether UNICODE is
// defined, and so renames the members below of the same names in each file alike: its callers
// reach them by the names they write. The macros stay, for the system's own headers that expand
// to them (SNDMSG, and windowsx.h's control macros); the members, inline, call the A and W
// functions by their own names.
#include <string>

#include "framework/cmd_target.h"
#include "framework/wide_text.h"

class CWnd : public CCmdTarget {
public:
// Attributes
  HWND m_hWnd = nullptr;

// Operations
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  // A message box of the program's own texts (code page 932), shown through the wide API.
  int MessageBox(const char* text, const char* caption, UINT type = MB_OK) const {
    return MessageBox(AfxWideText(text), AfxWideText(caption), type);
  }
  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT type = MB_OK) const {
    return ::MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), type);
  }
  HMENU GetSystemMenu(BOOL bRevert) const { return ::GetSystemMenu(m_hWnd, bRevert); }
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
  }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }

  // Asks that the system's default handling of the current message runs once the handler
  // returns. Handlers call it last, where the platform would call the default procedure.
  void Default() { m_bDefaultRequested = true; }

  // Offers a message to the message map (and a command to the application's map after this
  // window's). Returns false where no handler took it or the handler asked for the default.
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Default message handlers: not virtual, reached only through the entries of a message map. A
// derived class's map entry names its own handler of the same name, which may call these.
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  void OnClose();

  DECLARE_MESSAGE_MAP()

private:
  bool m_bDefaultRequested = false;
};

// The device context of a WM_PAINT handler: BeginPaint on construction, EndPaint on destruction.
class CPaintDC {
public:
  explicit CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
  ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  BOOL DrawIcon(int x, int y, HICON hIcon) const { return ::DrawIcon(m_hDC, x, y, hIcon); }

  HDC m_hDC = nullptr;
  PAINTSTRUCT m_ps{};

private:
  HWND m_hWnd;
};
