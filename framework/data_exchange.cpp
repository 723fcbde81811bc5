#include "framework/data_exchange.h"

#include <cassert>

#include "framework/wnd.h"

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  assert(control != nullptr && (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP) != 0);
  if (control == nullptr) return;

  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  do {
    // Only radio buttons count; any other control inside the group is passed over.
    if ((::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
      } else {
        ::SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      ++index;
    }
    control = ::GetWindow(control, GW_HWNDNEXT);
  } while (control != nullptr && (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP) == 0);
}
