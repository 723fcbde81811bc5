#pragma once
// GoogleTest's Notification (a one-shot signal between two of its threads) over a Win32 event,
// for builds whose compilers have no threading run time and so no std::mutex: GoogleTest takes
// this one when GTEST_HAS_NOTIFICATION_ is set. Forced into every source that sees GoogleTest.
#include <windows.h>

namespace testing::internal {

class Notification {
public:
  Notification() : m_hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { ::CloseHandle(m_hEvent); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { ::SetEvent(m_hEvent); }
  void WaitForNotification() { ::WaitForSingleObject(m_hEvent, INFINITE); }

private:
  HANDLE m_hEvent;
};

}  // namespace testing::internal
