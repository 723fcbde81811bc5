#include "framework/wnd.h"

#include "framework/win_app.h"

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  m_bDefaultRequested = false;
  if (message == WM_COMMAND) {
    // Menu items (0), accelerators (1) and button clicks (BN_CLICKED, also 0) are commands;
    // other notifications of controls are not.
    if (HIWORD(wParam) > 1) return false;
    const UINT nID = LOWORD(wParam);
    CWinApp* app = AfxGetApp();
    if (!OnCmdMsg(nID) && !(app != nullptr && app->OnCmdMsg(nID))) return false;
    *result = 0;
    return !m_bDefaultRequested;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0);
  if (entry == nullptr) return false;
  *result = entry->pfnInvoke(this, wParam, lParam);
  return !m_bDefaultRequested;
}

// Moving, sizing, closing and the rest of the system menu are the system's business.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

void CWnd::OnPaint() { Default(); }

// The default handling of a dialog's close request ends it as cancelled.
void CWnd::OnClose() { Default(); }
