#include "app/composer_app.h"

#include "app/composer_dlg.h"

// A command reaches the application's map only when the main window's maps have no entry for it.
// The main dialog, the main window for the life of the process, has its own ID_HELP entry (F1 in
// any of the program's dialogs sends ID_HELP to it), so this entry is never reached: it stands as
// the framework's default, whose help path (<exe>.chm) the program never uses. Its help file is
// テサリー.chm beside the executable, opened by CComposerDlg::OnHelpCommand.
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
