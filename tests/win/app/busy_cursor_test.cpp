// The busy cursor of the load commands, read in the process that shows the main dialog: there the
// system's hourglass has one handle, which the cursor shown can be compared with. (Wine lets no
// other process read a cursor's shape, so the end-to-end suite tells cursors apart only by their
// handles.)
#include <gtest/gtest.h>

#include <vector>

#include "app/composer_dlg.h"
#include "app/resource.h"
#include "host_app.h"
#include "winbench.h"

namespace {

HCURSOR ShownCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
}

TEST(MainDialog, LoadCommandsShowTheHourglassWhileTheirFileDialogIsUp) {
  CComposerDlg dialog;
  const HCURSOR hourglass = ::LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(hourglass, nullptr);
  std::vector<HCURSOR> before, during;
  bool dialogUnderThePointer = false;
  WorkMainDialog(dialog, [&](HWND window) {
    const RECT main = winbench::WindowRect(window);
    const POINT onCaption{main.left + 10, main.top + 10};  // where the file dialog does not come
    for (int command : {ID_LOAD_BACKGROUND, ID_LOAD_INSERT}) {
      // A move over the dialog puts its own cursor back, whatever the last command left.
      winbench::RestPointer(POINT{onCaption.x + 1, onCaption.y});
      winbench::RestPointer(onCaption);
      winbench::WaitFor([&] {
        winbench::Sync(window);
        return ShownCursor() != hourglass;
      });
      before.push_back(ShownCursor());
      winbench::PostCommand(window, command);
      HWND open = winbench::WaitFileDialog(::GetCurrentProcessId(), window);
      winbench::Sync(window);
      dialogUnderThePointer |= ::WindowFromPoint(onCaption) != window;
      during.push_back(ShownCursor());
      winbench::CancelFileDialog(open);
    }
  });

  EXPECT_FALSE(dialogUnderThePointer) << "the file dialog came under the pointer";
  EXPECT_EQ(before.size(), 2u);
  for (HCURSOR c : before) EXPECT_NE(c, hourglass) << "the hourglass before the command";
  EXPECT_EQ(during, (std::vector<HCURSOR>{hourglass, hourglass}));
}

}  // namespace
