// A modal dialog whose handler throws: the exception ends where the dialog's dispatch meets the
// window procedure, the user is told, and the dialog stays up. Where a dialog of a template at
// 0, 0 goes in the work area.
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/dialog.h"
#include "framework/dialog_layout.h"
#include "test_dialog.h"
#include "winbench.h"

namespace {

inline constexpr UINT kThrowCommand = 901;

// Throws what its test gives it from a command handler, as soon as it is up. It hands its window
// to the test's other thread through an event set once the window exists.
class CThrowingDlg : public CDialog {
public:
  explicit CThrowingDlg(void (*raise)())
      : CDialog(IDD_TEST_DIALOG), m_raise(raise), m_ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~CThrowingDlg() override { ::CloseHandle(m_ready); }
  void OnThrow() { m_raise(); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_shown = m_hWnd;
    ::SetEvent(m_ready);
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kThrowCommand, 0), 0);
    return TRUE;
  }
  // The dialog's window, once it is up (on any thread); nullptr when it did not come.
  HWND WaitShown() const { return ::WaitForSingleObject(m_ready, winbench::kWaitMs) == WAIT_OBJECT_0 ? m_shown : nullptr; }
  DECLARE_MESSAGE_MAP()

private:
  void (*m_raise)();
  HANDLE m_ready;
  HWND m_shown = nullptr;  // written before m_ready is set, read after it
};

BEGIN_MESSAGE_MAP(CThrowingDlg, CDialog)
  ON_COMMAND(kThrowCommand, OnThrow)  // void OnThrow()
END_MESSAGE_MAP()

// Runs the dialog; another thread reads the message box it owns, presses OK, and then ends the
// dialog with IDCANCEL.
struct Outcome {
  INT_PTR result = 0;
  winbench::MessageBoxInfo box;
  bool dialogStayed = false;
};

Outcome RunAndRead(void (*raise)()) {
  Outcome outcome;
  CThrowingDlg dialog(raise);
  HWND shown = nullptr;
  outcome.box = winbench::AnswerOwnMessageBox([&] { outcome.result = dialog.DoModal(); },
                                              [&] {
                                                shown = dialog.WaitShown();
                                                if (!shown) throw std::runtime_error("the dialog did not come");
                                                return shown;
                                              },
                                              [&] {
                                                if (!shown) return;
                                                winbench::Sync(shown);
                                                outcome.dialogStayed = ::IsWindow(shown) && ::IsWindowVisible(shown);
                                                ::PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                                              })
                    .box;
  return outcome;
}

TEST(DialogExceptions, AnyExceptionOfAHandlerEndsInTheUnexpectedErrorReport) {
  struct Case {
    const char* label;
    void (*raise)();
  };
  const Case cases[] = {
      {"a standard exception", [] { throw std::out_of_range("no %1"); }},
      {"anything else", [] { throw 42; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = RunAndRead(c.raise);
    EXPECT_EQ(outcome.box.text, L"予期しないエラーが発生したため、操作を中止しました。");
    EXPECT_EQ(outcome.box.caption, L"framework_tests");
    EXPECT_TRUE(outcome.dialogStayed);
    EXPECT_EQ(outcome.result, IDCANCEL);
  }
}

TEST(DialogLayout, ADialogAtTheOriginIsCentredInTheWorkAreaWithItsTopLeftCornerOnIt) {
  // A window larger than the work area cannot be whole on it: its caption and system menu, at the
  // top-left corner, stay where the user can reach them. The windows are popups without a sizing
  // frame, whose size the system does not limit to the screen's.
  HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(probe, MONITOR_DEFAULTTONEAREST), &monitor);
  ::DestroyWindow(probe);
  const RECT work = monitor.rcWork;
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  struct Case {
    const char* label;
    int width, height;
    POINT at;
  };
  const Case cases[] = {
      {"within the work area: centred", 300, 200,
       {work.left + (workWidth - 300) / 2, work.top + (workHeight - 200) / 2}},
      {"wider than the work area", workWidth + 200, 200, {work.left, work.top + (workHeight - 200) / 2}},
      {"taller than the work area", 300, workHeight + 200, {work.left + (workWidth - 300) / 2, work.top}},
      {"larger both ways", workWidth + 200, workHeight + 200, {work.left, work.top}},
  };
  for (const Case& c : cases) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, c.width, c.height, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CentreDialogIfAtOrigin(window, DialogTemplateInfo{});
    RECT placed;
    ::GetWindowRect(window, &placed);
    ::DestroyWindow(window);
    EXPECT_EQ(placed.left, c.at.x) << c.label;
    EXPECT_EQ(placed.top, c.at.y) << c.label;
    EXPECT_EQ(placed.right - placed.left, c.width) << c.label << ": the size the test relies on";
  }
}

}  // namespace
