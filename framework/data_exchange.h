#pragma once
// Dialog data exchange: moving values between a dialog's controls and its members.
#include <windows.h>

class CWnd;

class CDataExchange {
public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
};

// A group of radio buttons, from nIDC (which starts the group) to the next control that starts
// a group. Saving: value becomes the index of the checked button, or -1 if none is checked.
// Loading: the button whose index equals value is checked and the others cleared.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
