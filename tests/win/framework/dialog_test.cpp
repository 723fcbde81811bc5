// A modal dialog whose handler throws: the exception ends where the dialog's dispatch meets the
// A modal dialog whose handler throws: the exception ends where the dialog's dispatch meets the
// window procedure, and the user is told. After a command the dialog stays up; after its
// initialisation it ends unshown. Where a dialog of a template at 0, 0 goes in the work area.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "files/file_error.h"
#include "framework/dialog.h"
#include "framework/dialog_layout.h"
#include "test_dialog.h"
#include "winbench.h"

namespace {

inline constexpr UINT kThrowCommand = 901;

enum class Raised { byACommand, atTheEndOfItsInitialisation };

// Throws what its test gives it, from a command handler as soon as it is up or from the end of
// OnInitDialog. It hands its window to the test's other thread through an event set once the
// window exists.
class CThrowingDlg : public CDialog {
public:
  CThrowingDlg(void (*raise)(), Raised when)
      : CDialog(IDD_TEST_DIALOG), m_raise(raise), m_when(when), m_ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~CThrowingDlg() override { ::CloseHandle(m_ready); }
  void OnThrow() { m_raise(); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_made = m_hWnd;
    ::SetEvent(m_ready);
    if (m_when == Raised::atTheEndOfItsInitialisation) m_raise();
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kThrowCommand, 0), 0);
    return TRUE;
  }
  // The dialog's window, once it exists (on any thread); nullptr when it did not come.
  HWND WaitMade() const { return ::WaitForSingleObject(m_ready, winbench::kWaitMs) == WAIT_OBJECT_0 ? m_made : nullptr; }
  DECLARE_MESSAGE_MAP()

private:
  void (*m_raise)();
  Raised m_when;
  HANDLE m_ready;
  HWND m_made = nullptr;  // written before m_ready is set, read after it
};

BEGIN_MESSAGE_MAP(CThrowingDlg, CDialog)
  ON_COMMAND(kThrowCommand, OnThrow)  // void OnThrow()
END_MESSAGE_MAP()

// Runs the dialog; another thread reads the message box it shows, presses OK, and then ends the
// dialog with IDCANCEL where it is still there.
struct Outcome {
  INT_PTR result = 0;
  winbench::MessageBoxInfo box;
  bool dialogStayed = false;  // the dialog was up once the box had gone
  bool windowLeft = false;    // its window still existed once DoModal had returned
};

Outcome RunAndRead(void (*raise)(), Raised when = Raised::byACommand) {
  Outcome outcome;
  CThrowingDlg dialog(raise, when);
  HWND made = nullptr;
  outcome.box = winbench::AnswerOwnMessageBox([&] { outcome.result = dialog.DoModal(); },
                                              [&]() -> HWND {
                                                made = dialog.WaitMade();
                                                if (!made) throw std::runtime_error("the dialog did not come");
                                                // A failed initialisation's box has the dialog's
                                                // owner, here none: any window.
                                                return when == Raised::byACommand ? made : nullptr;
                                              },
                                              [&] {
                                                if (!made || !::IsWindow(made)) return;
                                                winbench::Sync(made);
                                                outcome.dialogStayed = ::IsWindow(made) && ::IsWindowVisible(made);
                                                ::PostMessageW(made, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                                              })
                    .box;
  outcome.windowLeft = made != nullptr && ::IsWindow(made);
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

TEST(DialogExceptions, OneOutOfTheInitialisationEndsTheDialogUnshownWithItsReport) {
  // A dialog whose initialisation did not end has members half set: it must take no command.
  struct Case {
    const char* label;
    void (*raise)();
    const wchar_t* text;
  };
  const Case cases[] = {
      {"a file error", [] { throw tessaly::FileError(tessaly::FileErrorCause::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\a\\m150.dat"); },
       L"C:\\a\\m150.dat が見つかりません。"},
      {"no memory", [] { throw std::bad_alloc(); }, L"予期しないエラーが発生したため、操作を中止しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = RunAndRead(c.raise, Raised::atTheEndOfItsInitialisation);
    EXPECT_EQ(outcome.box.text, c.text);
    EXPECT_EQ(outcome.box.caption, L"framework_tests");
    EXPECT_FALSE(outcome.dialogStayed);
    EXPECT_FALSE(outcome.windowLeft);
    EXPECT_EQ(outcome.result, IDABORT);
  }
}

}  // namespace
