// The main dialog whose start-up fails at its very end, once its data file locations and the
// output header are set: it must end with the report and take no command. The only failure its
// own steps can meet is an allocation (each of them otherwise gives a verdict), which nothing real
// brings about at the last step alone, so the dialog here raises one itself after them.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

#include "app/composer_dlg.h"
#include "host_app.h"
#include "winbench.h"

namespace {

class CLateFailingDlg : public CComposerDlg {
public:
  BOOL OnInitDialog() override {
    CComposerDlg::OnInitDialog();
    m_made = m_hWnd;
    throw std::bad_alloc();
  }
  HWND m_made = nullptr;  // the dialog's window, read once DoModal has returned
};

TEST(MainDialog, AStartUpThatFailsLateEndsTheDialogWithTheReport) {
  CLateFailingDlg dialog;
  HostApp().m_pMainWnd = &dialog;
  INT_PTR result = 0;
  std::atomic<bool> ended{false};
  const winbench::AnsweredBox shown = winbench::AnswerOwnMessageBox(
      [&] {
        result = dialog.DoModal();
        ended = true;
      },
      {},
      [&] {
        // Where the dialog comes up after all, it is ended, so that the test goes on.
        winbench::WindowQuery q;
        q.pid = ::GetCurrentProcessId();
        q.caption = L"テサリー Ver1.0";
        std::vector<HWND> up;
        winbench::WaitFor([&] { return ended || !(up = winbench::FindWindows(q)).empty(); });
        for (HWND w : up) ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      });
  HostApp().m_pMainWnd = nullptr;

  EXPECT_EQ(shown.box.text, L"予期しないエラーが発生したため、操作を中止しました。");
  EXPECT_EQ(shown.box.caption, L"app_tests");
  EXPECT_EQ(result, IDABORT);
  ASSERT_NE(dialog.m_made, nullptr);
  EXPECT_FALSE(::IsWindow(dialog.m_made)) << "the main dialog is still there";
}

}  // namespace
