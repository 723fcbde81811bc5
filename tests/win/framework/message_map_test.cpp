// Message maps: a class's entries before its base's, commands the window leaves to the
// application's map, and handlers that ask for the system's default handling.
#include <gtest/gtest.h>

#include <string>

#include "framework/wnd.h"
#include "test_app.h"

namespace {

class CBaseWnd : public CWnd {
public:
  std::string m_strLog;
  void OnShared() { m_strLog += "base-shared "; }
  void OnBaseOnly() { m_strLog += "base-only "; }
  void OnPaint() {  // a handler that leaves the message to the system
    m_strLog += "paint ";
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_COMMAND(1, OnShared)
  ON_COMMAND(2, OnBaseOnly)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
  void OnShared() { m_strLog += "derived-shared "; }
  void OnClose() { m_strLog += "close "; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
  ON_COMMAND(1, OnShared)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

// A command whose handler runs a message of the same window meanwhile, as a modal loop does: a
// repaint that leaves itself to the system, or a close that the window handles.
class CNestingWnd : public CBaseWnd {
public:
  void OnPaintInside() { Nested(WM_PAINT); }
  void OnDefaultThenClose() {
    Default();
    Nested(WM_CLOSE);
  }
  void OnClose() { m_strLog += "close "; }
  DECLARE_MESSAGE_MAP()

private:
  void Nested(UINT message) {
    LRESULT result = 0;
    m_bNestedHandled = OnWndMsg(message, 0, 0, &result);
  }

public:
  bool m_bNestedHandled = false;
};

BEGIN_MESSAGE_MAP(CNestingWnd, CBaseWnd)
  ON_COMMAND(3, OnPaintInside)
  ON_COMMAND(4, OnDefaultThenClose)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

// A WM_COMMAND of id with a notification code, from a control (its handle) or from none (0).
bool Command(CWnd& wnd, UINT id, UINT notification = 0, HWND control = nullptr) {
  LRESULT result = 0;
  return wnd.OnWndMsg(WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(control), &result);
}

TEST(MessageMap, DerivedEntriesComeBeforeTheBaseClassesAndTheApplication) {
  CDerivedWnd wnd;
  const int appCommandsBefore = TestApp().m_nAppCommands;

  EXPECT_TRUE(Command(wnd, 1));                  // both maps bind it: the derived one wins
  EXPECT_TRUE(Command(wnd, 2));                  // only the base binds it
  EXPECT_TRUE(Command(wnd, 2, 1));               // an accelerator's command (notification 1) too
  EXPECT_TRUE(Command(wnd, kAppCommand));        // neither: the application's map has it
  EXPECT_FALSE(Command(wnd, 777));               // nobody: left to the system
  EXPECT_FALSE(Command(wnd, 1, EN_CHANGE));      // a control's notification is no command
  EXPECT_EQ(wnd.m_strLog, "derived-shared base-only base-only ");
  EXPECT_EQ(TestApp().m_nAppCommands, appCommandsBefore + 1);
}

TEST(MessageMap, AButtonsClickIsACommandAndNoOtherNotificationOfAControlIs) {
  CDerivedWnd wnd;
  HWND control = ::CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(Command(wnd, 2, BN_CLICKED, control));
  // Any other code from a control: a list's or combo box's selection change (1, which without a
  // control is an accelerator's), a double click (2), an edit's change.
  for (WORD code : {WORD(LBN_SELCHANGE), WORD(LBN_DBLCLK), WORD(EN_CHANGE)})
    EXPECT_FALSE(Command(wnd, 2, code, control)) << "notification " << code << " taken for a command";
  EXPECT_EQ(wnd.m_strLog, "base-only ");
  ::DestroyWindow(control);
}

TEST(MessageMap, WindowMessagesReachTheirHandlersAndDefaultLeavesThemToTheSystem) {
  CDerivedWnd wnd;
  LRESULT result = 0;
  EXPECT_TRUE(wnd.OnWndMsg(WM_CLOSE, 0, 0, &result));
  EXPECT_FALSE(wnd.OnWndMsg(WM_PAINT, 0, 0, &result)) << "the handler asked for the default";
  EXPECT_FALSE(wnd.OnWndMsg(WM_SIZE, 0, 0, &result)) << "no entry";
  EXPECT_TRUE(wnd.OnWndMsg(WM_CLOSE, 0, 0, &result)) << "Default() holds for one message only";
  EXPECT_EQ(wnd.m_strLog, "close paint close ");
}

TEST(MessageMap, EachMessageKeepsItsOwnDefaultRequestAcrossNestedMessages) {
  CNestingWnd wnd;
  EXPECT_TRUE(Command(wnd, 3)) << "the nested repaint's default request was taken for the command's";
  EXPECT_FALSE(wnd.m_bNestedHandled);
  EXPECT_FALSE(Command(wnd, 4)) << "the nested close cleared the command's own default request";
  EXPECT_TRUE(wnd.m_bNestedHandled);
  EXPECT_EQ(wnd.m_strLog, "paint close ");
}

}  // namespace
