// DDX_Radio against real radio buttons.
#include <gtest/gtest.h>

#include "framework/data_exchange.h"
#include "framework/wnd.h"

namespace {

// A window holding a radio group 101-103, with a static text inside the group between the second
// and the third button, and a push button 104 that starts the next group.
class RadioGroup : public ::testing::Test {
protected:
  void SetUp() override {
    m_parent.m_hWnd = ::CreateWindowExA(0, "STATIC", "group", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_parent.m_hWnd, nullptr);
    AddChild("BUTTON", 101, BS_AUTORADIOBUTTON | WS_GROUP);
    AddChild("BUTTON", 102, BS_AUTORADIOBUTTON);
    AddChild("STATIC", 110, SS_LEFT);
    AddChild("BUTTON", 103, BS_AUTORADIOBUTTON);
    AddChild("BUTTON", 104, BS_PUSHBUTTON | WS_GROUP);
  }
  void TearDown() override { ::DestroyWindow(m_parent.m_hWnd); }

  void AddChild(const char* cls, int id, DWORD style) {
    ASSERT_NE(::CreateWindowExA(0, cls, "x", WS_CHILD | WS_VISIBLE | style, 0, 20 * (id % 100), 80, 18,
                                m_parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                nullptr, nullptr),
              nullptr);
  }
  bool Checked(int id) { return ::SendMessageA(m_parent.GetDlgItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(int id, bool on) {
    ::SendMessageA(m_parent.GetDlgItem(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  int Save() {
    CDataExchange dx(&m_parent, TRUE);
    int value = 42;
    DDX_Radio(&dx, 101, value);
    return value;
  }
  void Load(int value) {
    CDataExchange dx(&m_parent, FALSE);
    DDX_Radio(&dx, 101, value);
  }

  CWnd m_parent;
};

TEST_F(RadioGroup, LoadingChecksTheButtonOfTheIndexAndClearsTheOthers) {
  SetChecked(101, true);
  Load(2);
  EXPECT_FALSE(Checked(101));
  EXPECT_FALSE(Checked(102));
  EXPECT_TRUE(Checked(103));  // the static text between is not counted
  EXPECT_FALSE(Checked(104)) << "the next group is left alone";

  Load(-1);
  EXPECT_FALSE(Checked(101) || Checked(102) || Checked(103));
}

TEST_F(RadioGroup, SavingGivesTheIndexOfTheCheckedButtonOrMinusOne) {
  EXPECT_EQ(Save(), -1);
  SetChecked(102, true);
  EXPECT_EQ(Save(), 1);
  SetChecked(102, false);
  SetChecked(103, true);
  EXPECT_EQ(Save(), 2);
}

}  // namespace
