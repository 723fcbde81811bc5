#include "framework/file_dialog.h"

#include <cstring>

#include "framework/win_app.h"
#include "framework/wnd.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
  if (lpszFileName != nullptr) ::lstrcpynA(m_szFileName, lpszFileName, MAX_PATH);
  if (lpszDefExt != nullptr) m_strDefExt = lpszDefExt;
  if (lpszFilter != nullptr) {
    m_strFilter = lpszFilter;
    for (char& c : m_strFilter)
      if (c == '|') c = '\0';
    m_strFilter.push_back('\0');  // the list ends with an empty string
  }

  CWnd* owner = pParentWnd != nullptr ? pParentWnd : AfxGetMainWnd();
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = owner != nullptr ? owner->m_hWnd : nullptr;
  m_ofn.hInstance = AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr;
  m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
  m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER | OFN_ENABLESIZING;
  m_ofn.lpfnHook = HookProc;
}

INT_PTR CFileDialog::DoModal() {
  // The owner may have changed since construction (a dialog created later).
  if (m_ofn.hwndOwner == nullptr && AfxGetMainWnd() != nullptr) m_ofn.hwndOwner = AfxGetMainWnd()->m_hWnd;
  const BOOL confirmed = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  return confirmed ? IDOK : IDCANCEL;
}

// The framework's hook on every file dialog. Nothing of the program's needs handling there, so
// each message is left to the common dialog's own processing (a zero return).
UINT_PTR CALLBACK CFileDialog::HookProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
