// A modal dialog whose handler throws: the exception ends where the dialog's dispatch meets the
// window procedure, the user is told, and the dialog stays up.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/dialog.h"
#include "test_app.h"
#include "test_dialog.h"
#include "winbench.h"

namespace {

inline constexpr UINT kThrowCommand = 901;

// Throws what its test gives it from a command handler, as soon as it is up.
class CThrowingDlg : public CDialog {
public:
  explicit CThrowingDlg(void (*raise)()) : CDialog(IDD_TEST_DIALOG), m_raise(raise) {}
  void OnThrow() { m_raise(); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kThrowCommand, 0), 0);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()

private:
  void (*m_raise)();
};

BEGIN_MESSAGE_MAP(CThrowingDlg, CDialog)
  ON_COMMAND(kThrowCommand, OnThrow)  // void OnThrow()
END_MESSAGE_MAP()

// Runs the dialog; another thread reads the message box it owns, presses OK, and then ends the
// dialog with IDCANCEL. A Win32 thread: the 32-bit build has no threading run time behind
// std::thread.
struct Outcome {
  INT_PTR result = 0;
  winbench::MessageBoxInfo box;
  bool dialogStayed = false;
};

Outcome RunAndRead(void (*raise)()) {
  struct Reader {
    CThrowingDlg* dialog;
    Outcome* outcome;
    std::string failure;
    static DWORD WINAPI Run(void* self) {
      Reader& reader = *static_cast<Reader*>(self);
      try {
        HWND hwnd = nullptr;
        if (!winbench::WaitFor([&] { return (hwnd = reader.dialog->m_hWnd) != nullptr; }))
          throw std::runtime_error("the dialog did not come");
        winbench::MessageBoxInfo box = winbench::WaitMessageBox(::GetCurrentProcessId(), hwnd);
        reader.outcome->box = box;
        winbench::AnswerMessageBox(box, IDOK);
        winbench::Sync(hwnd);
        reader.outcome->dialogStayed = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      } catch (const std::exception& e) {
        reader.failure = e.what();
        if (HWND hwnd = reader.dialog->m_hWnd) ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      }
      return 0;
    }
  };
  Outcome outcome;
  CThrowingDlg dialog(raise);
  Reader reader{&dialog, &outcome, {}};
  HANDLE thread = ::CreateThread(nullptr, 0, Reader::Run, &reader, 0, nullptr);
  if (thread == nullptr) throw std::runtime_error("cannot start the reading thread");
  outcome.result = dialog.DoModal();
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  if (!reader.failure.empty()) throw std::runtime_error(reader.failure);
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
    TestApp();  // the report's caption is the application's title
    const Outcome outcome = RunAndRead(c.raise);
    EXPECT_EQ(outcome.box.text, L"予期しないエラーが発生したため、操作を中止しました。");
    EXPECT_EQ(outcome.box.caption, L"framework_tests");
    EXPECT_TRUE(outcome.dialogStayed);
    EXPECT_EQ(outcome.result, IDCANCEL);
  }
}

}  // namespace
