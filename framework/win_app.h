#pragma once
// The application object. The program defines exactly one global object of a class derived from
// CWinApp; the process entry (win_main.cpp) finds it, calls InitFromModule and InitInstance, and
// ends the process with the status ExitInstance gives. The framework runs no message loop of its
// own: each modal dialog runs one while it is up.
#include <windows.h>

#include <string>

#include "framework/cmd_target.h"
#include "framework/com_apartment.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
  CWinApp();
  ~CWinApp() override;

// Attributes
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
  std::string m_strAppName;       // the application title: the executable's base name

  HBRUSH DialogBkBrush() const { return m_hDlgBkBrush; }
  COLORREF DialogBkColor() const { return m_crDlgBk; }
  COLORREF DialogTextColor() const { return m_crDlgText; }
  // The application title in UTF-16, made once at start-up, so that a report can show it even
  // where nothing more can be allocated.
  const std::wstring& AppTitleW() const { return m_strAppNameW; }

// Operations
  // From now on the program's dialogs, and their static texts, icons, check boxes and radio
  // buttons, are drawn on clrCtlBk with clrCtlText; push buttons keep the system's colours.
  void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0));

  // Asks for three-dimensional controls: Windows 4.0 and later draw their own controls that way,
  // so this does nothing, and returns TRUE.
  BOOL Enable3dControlsStatic();

  // Shows the hourglass: nCode 1 as a wait begins (BeginWaitCursor), 0 to show it again after a
  // box has put the arrow back (RestoreWaitCursor). No wait is ever ended by this call: the next
  // mouse move shows the window's own cursor.
  virtual void DoWaitCursor(int nCode);

// Overrideables
  // Starts the program: a program built on this framework runs its main dialog modally here.
  // What it returns is not looked at.
  virtual BOOL InitInstance();
  virtual int ExitInstance();  // the process's exit status

// Implementation
  // Called by the process entry before InitInstance, once the DLL search is set: the program's
  // instance and title, and its thread a COM apartment until the application object goes.
  void InitFromModule(HINSTANCE hInstance);

private:
  CComApartment m_comApartment;
  HBRUSH m_hDlgBkBrush = nullptr;
  COLORREF m_crDlgBk = 0;
  COLORREF m_crDlgText = 0;
  std::wstring m_strAppNameW;
};

// The one application object, or nullptr before it is constructed.
CWinApp* AfxGetApp();
// The application's main window, or nullptr.
CWnd* AfxGetMainWnd();

// Nothing to set up: no control of this program is a hosted (ActiveX) control.
void AfxEnableControlContainer();
