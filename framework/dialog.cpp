#include "framework/dialog.h"

#include "files/file_error.h"
#include "framework/data_exchange.h"
#include "framework/dialog_layout.h"
#include "framework/file_error_report.h"
#include "framework/framework_ids.h"
#include "framework/win_app.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)          // void OnOK()
  ON_COMMAND(IDCANCEL, OnCancel)  // void OnCancel()
END_MESSAGE_MAP()

namespace {

// Messages whose result a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// F1 with neither Shift, Ctrl nor Alt held.
bool IsHelpKey(const MSG& msg) {
  return msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && ::GetKeyState(VK_SHIFT) >= 0 &&
         ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0;
}

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

INT_PTR CDialog::DoModal() {
  // Without a parent a dialog is owned by the main window, unless it is the main window.
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  HWND hwndOwner = owner != nullptr && owner != this ? owner->m_hWnd : nullptr;
  HINSTANCE instance = AfxGetApp()->m_hInstance;

  m_nModalResult = -1;
  m_bModalRunning = true;
  m_bInitFailed = false;
  // A wide dialog: the system keeps the template's UTF-16 texts as they are, never passing them
  // through the system's code page (Wine converts those of an ANSI dialog).
  HWND hwnd = ::CreateDialogParamW(instance, MAKEINTRESOURCEW(m_nIDTemplate), hwndOwner, DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (hwnd == nullptr || m_bInitFailed) {
    m_bModalRunning = false;
    m_hWnd = nullptr;
    return m_bInitFailed ? IDABORT : -1;
  }

  const bool ownerWasEnabled = hwndOwner != nullptr && ::IsWindowEnabled(hwndOwner);
  if (ownerWasEnabled) ::EnableWindow(hwndOwner, FALSE);
  if (m_bModalRunning && !::IsWindowVisible(hwnd)) ::ShowWindow(hwnd, SW_SHOWNORMAL);

  RunModalLoop();

  // Enable the owner before the dialog goes, so that the activation returns to it.
  if (ownerWasEnabled) ::EnableWindow(hwndOwner, TRUE);
  if (hwndOwner != nullptr && ::GetActiveWindow() == hwnd) ::SetActiveWindow(hwndOwner);
  ::DestroyWindow(hwnd);
  m_hWnd = nullptr;
  return m_nModalResult;
}

void CDialog::RunModalLoop() {
  MSG msg;
  while (m_bModalRunning) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: end this loop, and leave the quit for the loop outside it
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (IsHelpKey(msg)) {
      CWnd* mainWnd = AfxGetMainWnd();
      if (mainWnd != nullptr && mainWnd->m_hWnd != nullptr)
        ::SendMessageW(mainWnd->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
      continue;
    }
    if (!::IsDialogMessageW(m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bModalRunning = false;
  if (m_hWnd != nullptr) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the loop to see it
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The creation parameter is the CDialog; keep it with the window for every later message.
    ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    reinterpret_cast<CDialog*>(lParam)->m_hWnd = hwnd;
  }
  auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
  if (dialog == nullptr) return FALSE;

  // A handler's exception must not unwind through the system's code: it ends here, and the
  // user is told (by reports that raise nothing themselves). After a command the dialog stays up.
  // A dialog whose initialisation did not end is never shown: its members may be half set, and
  // no command may work on them. It goes before the system shows it, and its report is owned by
  // the dialog's owner.
  const bool initialising = message == WM_INITDIALOG;
  const HWND reportOwner = initialising ? ::GetWindow(hwnd, GW_OWNER) : hwnd;
  try {
    return dialog->HandleMessage(message, wParam, lParam);
  } catch (const tessaly::FileError& error) {
    AfxReportFileError(error, reportOwner);
  } catch (...) {  // a std::exception, or anything else a handler may throw
    AfxReportUnexpectedError(reportOwner);
  }
  if (initialising) {
    dialog->m_bInitFailed = true;
    ::DestroyWindow(hwnd);  // the system's creation of the dialog then fails
    dialog->m_hWnd = nullptr;
  }
  return TRUE;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return HandleInitDialog(reinterpret_cast<HWND>(wParam));
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      if (INT_PTR brush = HandleControlColor(message, reinterpret_cast<HDC>(wParam))) return brush;
      break;
  }
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) return FALSE;
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CDialog::HandleInitDialog(HWND hwndFirstControl) {
  const BOOL focusFirstControl = OnInitDialog();
  DialogTemplateInfo info;
  if (ReadDialogTemplate(AfxGetApp()->m_hInstance, m_nIDTemplate, &info)) {
    GrowDialogForMenuBar(m_hWnd, info);
    CentreDialogIfAtOrigin(m_hWnd, info);
  }
  if (!focusFirstControl || hwndFirstControl == nullptr) return focusFirstControl;

  // The first control that takes the focus gets it through the dialog manager's own move of the
  // focus, so that a push button there becomes the default one for as long as it has the focus:
  // Enter then presses it, and once the focus moves to a control that is no push button, Enter
  // reaches the template's default button again.
  ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hwndFirstControl), TRUE);
  return FALSE;  // the focus is set
}

// The dialog colours of the application: the dialog itself, and the controls that draw on the
// dialog's background (static texts and icons, check boxes, radio buttons) with its text colour.
INT_PTR CDialog::HandleControlColor(UINT message, HDC hdc) {
  CWinApp* app = AfxGetApp();
  HBRUSH brush = app->DialogBkBrush();
  if (brush == nullptr) return 0;
  if (message == WM_CTLCOLORSTATIC) {
    ::SetTextColor(hdc, app->DialogTextColor());
    ::SetBkColor(hdc, app->DialogBkColor());
  }
  return reinterpret_cast<INT_PTR>(brush);
}
