#pragma once
// A modal dialog built on a dialog template of the program's resources.
#include <windows.h>

#include "framework/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

// Operations
  // Creates the dialog, disables its owner, and runs a message loop of its own until the dialog
  // ends. Each message is first offered to the dialog manager, so that Enter, Esc, Tab, access
  // keys and the default button work as in any dialog; F1 becomes the help command of the main
  // window. Ends in one of three ways:
  //   - the value given to EndDialog, once the dialog has run;
  //   - IDABORT, when its initialisation raised: the user has been told, the dialog never showed;
  //   - -1, when the system could not create it (its template or the memory for its windows
  //     missing); nothing has been shown.
  INT_PTR DoModal();
  void EndDialog(int nResult);

  // bSaveAndValidate TRUE: controls to members; FALSE: members to controls.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

// Overrideables
  // Called when the window and its controls exist, before it is shown. Returning TRUE lets the
  // dialog manager give the focus to the first control that takes it; raising ends the dialog
  // unshown (DoModal).
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();
  virtual void OnCancel();

  DECLARE_MESSAGE_MAP()

// Implementation
protected:
  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleInitDialog(HWND hwndFirstControl);
  INT_PTR HandleControlColor(UINT message, HDC hdc);
  void RunModalLoop();

  bool m_bModalRunning = false;
  bool m_bInitFailed = false;  // OnInitDialog (or the rest of WM_INITDIALOG) raised
  int m_nModalResult = -1;
};
