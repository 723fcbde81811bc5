// The COM apartment of the program's thread, told by what COM answers a thread that asks for a
// multithreaded one (AskForMultithreadedApartment).
#include <gtest/gtest.h>

#include <objbase.h>

#include "framework/com_apartment.h"
#include "test_app.h"
#include "winbench.h"

namespace {

TEST(ComApartment, TheFrameworksStartMakesTheMainThreadSingleThreaded) {
  // Read before any window existed: Wine's input method makes a thread an apartment of its own
  // once it has a window.
  EXPECT_EQ(TestApp().m_hrApartmentAtStart, RPC_E_CHANGED_MODE);
}

TEST(ComApartment, EnteredAndLeftOnAThreadOfItsOwnAndNeverOverAnotherKind) {
  struct Case {
    const char* label;
    bool multithreadedBefore;
    bool entered;
    HRESULT inside, after;
  };
  const Case cases[] = {
      {"a thread in no apartment", false, true, RPC_E_CHANGED_MODE, S_OK},
      {"a thread in a multithreaded apartment", true, false, S_FALSE, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool entered = !c.entered;
    HRESULT inside = E_FAIL, after = E_FAIL;
    winbench::RunBeside([] {}, [&] {
      if (c.multithreadedBefore) ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      {
        CComApartment apartment;
        entered = apartment.Enter();
        inside = AskForMultithreadedApartment();
      }
      after = AskForMultithreadedApartment();
      if (c.multithreadedBefore) ::CoUninitialize();
    });
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(inside, c.inside);
    EXPECT_EQ(after, c.after);
  }
}

}  // namespace
