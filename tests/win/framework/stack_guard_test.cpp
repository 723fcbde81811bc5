// The stack guard of the program that ships (framework/stack_guard.cpp), in a probe program that
// links it: seeded anew in every process, and an overrun ends the process at once with the code
// that Windows gives an overrun caught this way.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "winbench.h"

namespace {

namespace fs = std::filesystem;

// The probe's exit code in one mode.
DWORD RunProbe(const wchar_t* mode) {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path probe = fs::path(std::wstring(self, n)).parent_path() / L"stack_guard_probe.exe";
  winbench::Process p = winbench::Process::Start(probe, probe.parent_path(), mode);
  return p.WaitExit();
}

TEST(StackGuard, IsSeededAnewInEveryProcess) {
  // A guard left at the value it is built with would be the same in both.
  const DWORD first = RunProbe(L"guard");
  const DWORD second = RunProbe(L"guard");
  EXPECT_NE(first, second) << "two processes with the same guard";
}

TEST(StackGuard, AnOverrunEndsTheProcessBeforeTheFunctionReturns) {
  EXPECT_EQ(RunProbe(L"overrun"), DWORD(STATUS_STACK_BUFFER_OVERRUN));
}

}  // namespace
