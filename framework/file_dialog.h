#pragma once
// The common open and save dialogs.
#include <windows.h>
#include <commdlg.h>

#include <string>

class CWnd;

class CFileDialog {
public:
  // lpszFilter: pairs of a shown name and a pattern, each followed by '|' (the last '|' may be
  // left out), e.g. "BMP File|*.bmp".
  explicit CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                       const char* lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       const char* lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when the user confirmed a name, IDCANCEL otherwise; after IDCANCEL,
  // ::CommDlgExtendedError() tells a cancel (0) from a failure.
  INT_PTR DoModal();

  // The chosen file's full path.
  std::string GetPathName() const { return m_szFileName; }

  OPENFILENAMEA m_ofn{};

private:
  static UINT_PTR CALLBACK HookProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL m_bOpenFileDialog;
  std::string m_strDefExt;
  std::string m_strFilter;  // the filter with every '|' turned into a terminating zero
  char m_szFileName[MAX_PATH] = "";
};
