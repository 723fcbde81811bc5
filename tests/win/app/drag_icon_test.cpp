// The main dialog's drag icon, asked for from inside the process that shows the dialog.
#include <gtest/gtest.h>

#include "app/composer_dlg.h"
#include "host_app.h"
#include "winbench.h"

namespace {

TEST(MainDialog, GivesTheProgramIconForDraggingAsItShowsInItsCaption) {
  CComposerDlg dialog;
  HICON dragged = nullptr, shown = nullptr;
  WorkMainDialog(dialog, [&](HWND window) {
    dragged = reinterpret_cast<HICON>(::SendMessageW(window, WM_QUERYDRAGICON, 0, 0));
    shown = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  });

  // The program's icon is its icon resource 128; loaded as a shared icon, the same handle.
  const HICON programIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  ASSERT_NE(programIcon, nullptr);
  EXPECT_EQ(dragged, programIcon);
  EXPECT_EQ(shown, programIcon);
}

}  // namespace
