#include "app/composer_app.h"

#include "app/composer_dlg.h"

BEGIN_MESSAGE_MAP(CComposerApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)  // void OnHelp()
END_MESSAGE_MAP()

// The one application object.
CComposerApp theApp;

BOOL CComposerApp::InitInstance() {
  AfxEnableControlContainer();
  SetDialogBkColor(RGB(153, 102, 0), RGB(0, 0, 0));
  Enable3dControlsStatic();

  CComposerDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // The dialog has ended: returning FALSE ends the process without a message loop.
  return FALSE;
}
