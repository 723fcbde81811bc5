// probe.exe: a dialog painted in the program's background colour, whose button shows a message
// box with a stop icon and whose menu asks for a file name and writes a file there.
// "probe.exe /exit N" ends at once with status N (checks that the runner passes it through).
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cwchar>

#include "probe.h"

namespace {

HBRUSH g_background = ::CreateSolidBrush(RGB(153, 102, 0));

void SaveAs(HWND dialog) {
  wchar_t name[MAX_PATH] = L"";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = L"BMP File\0*.bmp\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = L"bmp";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  if (!::GetSaveFileNameW(&ofn)) return;
  HANDLE f = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    ::MessageBoxW(dialog, name, L"probe", MB_OK | MB_ICONHAND);
    return;
  }
  DWORD n = 0;
  ::WriteFile(f, "probe", 5, &n, nullptr);
  ::CloseHandle(f);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ::CheckRadioButton(dialog, IDC_ONE, IDC_TWO, IDC_TWO);
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:  // the radio buttons ask with this one
      ::SetBkColor(reinterpret_cast<HDC>(wparam), RGB(153, 102, 0));
      return reinterpret_cast<INT_PTR>(g_background);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: ::EndDialog(dialog, PROBE_EXIT_OK); return TRUE;
        case IDCANCEL: ::EndDialog(dialog, PROBE_EXIT_CANCEL); return TRUE;
        case IDC_BOX: ::MessageBoxW(dialog, L"停止の知らせ", L"probe", MB_OK | MB_ICONHAND); return TRUE;
        case IDC_SAVE: SaveAs(dialog); return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  if (std::wcsncmp(commandLine, L"/exit ", 6) == 0) return _wtoi(commandLine + 6);
  return int(::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBE), nullptr, DialogProc, 0));
}
