#include "winbench/basics.h"

#include <cstdio>

#include "winbench/internal.h"

namespace winbench {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

void RunBeside(const std::function<void()>& here, const std::function<void()>& there) {
  struct Beside {
    const std::function<void()>* work;
    DWORD hereThread;
    HANDLE hereReturned;  // set once here has returned, or thrown
    std::string failure;
    static DWORD WINAPI Run(void* self) {
      Beside& beside = *static_cast<Beside*>(self);
      try {
        (*beside.work)();
      } catch (const std::exception& e) {
        beside.failure = e.what();
      }
      if (!beside.failure.empty()) {
        // Said at once: should here never return, the log still tells why.
        std::fprintf(stderr, "RunBeside: the work beside failed: %s\n", beside.failure.c_str());
        beside.Release();
      }
      return 0;
    }
    // there failed, maybe before it ended the modal window that here shows: every window of
    // here's thread is asked to close (a box, the dialog that owns it) until here has returned.
    void Release() const {
      while (::WaitForSingleObject(hereReturned, 100) == WAIT_TIMEOUT) ::EnumThreadWindows(hereThread, Close, 0);
    }
    static BOOL CALLBACK Close(HWND window, LPARAM) {
      ::PostMessageW(window, WM_CLOSE, 0, 0);
      return TRUE;
    }
  } beside{&there, ::GetCurrentThreadId(), ::CreateEventW(nullptr, TRUE, FALSE, nullptr), {}};
  if (beside.hereReturned == nullptr) internal::Fail("cannot make an event for the thread beside the test's own");
  HANDLE thread = ::CreateThread(nullptr, 0, Beside::Run, &beside, 0, nullptr);
  if (thread == nullptr) {
    ::CloseHandle(beside.hereReturned);
    internal::Fail("cannot start a thread beside the test's own");
  }
  // The thread writes to beside: it has ended before beside goes, whichever side fails.
  auto join = [&] {
    ::SetEvent(beside.hereReturned);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    ::CloseHandle(beside.hereReturned);
  };
  try {
    here();
  } catch (...) {
    join();
    throw;
  }
  join();
  if (!beside.failure.empty()) internal::Fail(beside.failure);
}

namespace internal {

void Fail(const std::string& what) { throw BenchError(what); }

std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

}  // namespace internal
}  // namespace winbench
