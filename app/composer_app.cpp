#include "app/composer_app.h"

#include "app/composer_dlg.h"
#include "framework/file_error_report.h"

// The one application object.
CComposerApp theApp;

BOOL CComposerApp::InitInstance() {
  AfxEnableControlContainer();
  SetDialogBkColor(RGB(153, 102, 0), RGB(0, 0, 0));
  Enable3dControlsStatic();

  CComposerDlg dlg;
  m_pMainWnd = &dlg;
  switch (dlg.DoModal()) {
    case -1:
      // The main dialog could not be made (its template or the memory for its windows missing):
      // told as any unexpected error, and the process ends with a failure status.
      m_pMainWnd = nullptr;
      AfxReportUnexpectedError(nullptr);
      m_nExitStatus = 1;
      break;
    case IDABORT:
      // Its initialisation failed and the framework has told why: the process ends with a
      // failure status, before any command could use a half-made working state.
      m_nExitStatus = 1;
      break;
  }

  // The dialog has ended, and with it the program: FALSE, for no message loop is to follow.
  return FALSE;
}

int CComposerApp::ExitInstance() { return m_nExitStatus; }
