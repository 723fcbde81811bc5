#include "host_app.h"

#include "winbench.h"

namespace {

class CHostApp : public CWinApp {
public:
  CHostApp() { InitFromModule(::GetModuleHandleW(nullptr)); }
};

CHostApp theHostApp;

}  // namespace

CWinApp& HostApp() { return theHostApp; }

void WorkMainDialog(CDialog& dialog, const std::function<void(HWND window)>& work) {
  theHostApp.m_pMainWnd = &dialog;
  winbench::RunBeside([&] { dialog.DoModal(); },
                      [&] {
                        winbench::WindowQuery q;
                        q.pid = ::GetCurrentProcessId();
                        q.cls = L"#32770";
                        HWND window = winbench::WaitWindow(q);
                        winbench::Sync(window);
                        work(window);
                        ::PostMessageW(window, WM_CLOSE, 0, 0);
                      });
  theHostApp.m_pMainWnd = nullptr;
}
