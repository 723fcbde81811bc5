// A modal dialog whose handler throws: the exception ends where the dialog's dispatch meets the
// window procedure, and the user is told. After a command the dialog stays up; after its
// initialisation it ends unshown.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "files/file_error.h"
#include "framework/dialog.h"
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
