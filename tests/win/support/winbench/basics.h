#pragma once
// What every part of the bench shares: its error, text conversion, and the default wait.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace winbench {

// A helper that could not do what it was asked (a window that never came, a process that did
// not end): the test fails with this text.
class BenchError : public std::runtime_error {
public:
  explicit BenchError(const std::string& what) : std::runtime_error(what) {}
};

// UTF-8 for messages; wide strings are what the W APIs speak.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// Default bound for waiting on a window or a process: generous for a loaded machine.
inline constexpr DWORD kWaitMs = 20000;

// Runs here on this thread while there runs on another (a test that shows a modal window of its
// own process, and works it from beside), and returns once both are done. Its ways to end:
// - both return: it returns;
// - there throws: every window of this thread is asked to close (WM_CLOSE) until here returns,
//   and what there threw is thrown here then;
// - here throws: once there has returned too, what here threw is thrown on (there's failure,
//   if any, is dropped).
// (A Win32 thread: the 32-bit build has no threading run time behind std::thread.)
void RunBeside(const std::function<void()>& here, const std::function<void()>& there);

}  // namespace winbench
