#include "framework/win_app.h"

#include "framework/ansi_path.h"
#include "framework/ansi_text.h"
#include "framework/wide_text.h"
#include "framework/wnd.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr; }

void AfxEnableControlContainer() {}

CWinApp::CWinApp() { g_pApp = this; }

CWinApp::~CWinApp() {
  if (m_hDlgBkBrush != nullptr) ::DeleteObject(m_hDlgBkBrush);
  if (g_pApp == this) g_pApp = nullptr;
}

void CWinApp::InitFromModule(HINSTANCE hInstance) {
  m_hInstance = hInstance;
  // Before anything asks the shell: the file dialogs and the help's ShellExecuteW.
  m_comApartment.Enter();
  // The whole name, however long: a cut one would give a folder's name as the title.
  const AnsiPath module = AfxGetModulePath(hInstance);
  if (module.fit == AnsiPathFit::missing) return;  // no path at all: no title
  const std::string& full = module.text;

  // The title is the file name without its folder and extension; ANSI text, so a trailing byte
  // of a double-byte character is never taken for a backslash.
  size_t nameStart = 0, dot = std::string::npos;
  for (size_t i = 0; i < full.size(); i += AfxCharBytes(full, i)) {
    if (AfxCharBytes(full, i) == 2) continue;
    const char c = full[i];
    if (c == '\\' || c == '/' || c == ':') { nameStart = i + 1; dot = std::string::npos; }
    if (c == '.') dot = i;
  }
  const size_t nameEnd = dot == std::string::npos ? full.size() : dot;
  m_strAppName = full.substr(nameStart, nameEnd - nameStart);
  m_strAppNameW = AfxWideText(m_strAppName, CP_ACP);
}

void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText) {
  if (m_hDlgBkBrush != nullptr) ::DeleteObject(m_hDlgBkBrush);
  m_hDlgBkBrush = ::CreateSolidBrush(clrCtlBk);
  m_crDlgBk = clrCtlBk;
  m_crDlgText = clrCtlText;
}

// Windows 4.0 and later draw their own controls in three dimensions, and the program runs on
// nothing older: there is nothing to do.
BOOL CWinApp::Enable3dControlsStatic() { return TRUE; }

// Only the cursor of this moment is set: nothing holds the hourglass up, and the next
// WM_SETCURSOR (a mouse move) puts the window's own cursor back, which is how the program's
// commands get their arrow again.
void CWinApp::DoWaitCursor(int) { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }
