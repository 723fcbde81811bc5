// The main dialog's drag icon, asked for from inside the process that shows the dialog.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "app/composer_dlg.h"
#include "winbench.h"

namespace {

// The application object the dialog finds, as the program's would be.
class CHostApp : public CWinApp {
public:
  CHostApp() { InitFromModule(::GetModuleHandleW(nullptr)); }
};

CHostApp theHostApp;

// Runs work on a thread of its own while the calling thread runs a modal dialog. (The 32-bit run
// time has no std::thread.)
class Beside {
public:
  explicit Beside(std::function<void()> work) : m_work(std::move(work)) {
    m_thread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~Beside() { Join(); }
  void Join() {
    if (m_thread == nullptr) return;
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  }
  bool Started() const { return m_thread != nullptr; }

private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Beside*>(self)->m_work();
    return 0;
  }
  std::function<void()> m_work;
  HANDLE m_thread = nullptr;
};

TEST(MainDialog, GivesTheProgramIconForDraggingAsItShowsInItsCaption) {
  CComposerDlg dialog;
  theHostApp.m_pMainWnd = &dialog;
  HICON dragged = nullptr, shown = nullptr;
  std::string failure;
  Beside asker([&] {
    winbench::WindowQuery q;
    q.pid = ::GetCurrentProcessId();
    q.cls = L"#32770";
    HWND window = nullptr;
    try {
      window = winbench::WaitWindow(q);
      winbench::Sync(window);
    } catch (const std::exception& e) {
      failure = e.what();
      return;
    }
    dragged = reinterpret_cast<HICON>(::SendMessageW(window, WM_QUERYDRAGICON, 0, 0));
    shown = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  });
  ASSERT_TRUE(asker.Started());
  dialog.DoModal();
  asker.Join();
  theHostApp.m_pMainWnd = nullptr;
  ASSERT_EQ(failure, "");

  // The program's icon is its icon resource 128; loaded as a shared icon, the same handle.
  const HICON programIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  ASSERT_NE(programIcon, nullptr);
  EXPECT_EQ(dragged, programIcon);
  EXPECT_EQ(shown, programIcon);
}

}  // namespace
