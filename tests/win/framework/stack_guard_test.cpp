// The stack guard of the program that ships (framework/stack_guard.cpp): its mix, in which every
// bit of every source counts; and in a probe program that links it, seeded anew in every process,
// and an overrun ends the process at once with the code that Windows gives an overrun caught
// this way.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/stack_guard.h"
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

// Sources as a start-up reads them (a time and a tick count that move together, small ids, a
// counter, a stack address of a 32-bit and of a 64-bit process), and the two extremes.
const StackGuardSources kSources[] = {
    {0x01DC6F2A5B3C4D5EULL, 0x1A4, 0x1A8, 0x0036EE80, 0x00000002540BE3FFULL, 0x0022FF3CULL},
    {0x01DC6F2A5B3C4D5EULL, 0x20, 0x24, 0x0036EE80, 0x00000002540BE3FFULL, 0x000000FC8A7FF6B0ULL},
    {0, 0, 0, 0, 0, 0},
    {~0ULL, ~0U, ~0U, ~0U, ~0ULL, ~0ULL},
};

// One source of StackGuardSources: its name, its width in bits and how to flip one of its bits.
struct Source {
  const char* name;
  int bits;
  void (*flip)(StackGuardSources&, int bit);
};
const Source kEachSource[] = {
    {"time", 64, [](StackGuardSources& s, int b) { s.time ^= 1ULL << b; }},
    {"processId", 32, [](StackGuardSources& s, int b) { s.processId ^= 1U << b; }},
    {"threadId", 32, [](StackGuardSources& s, int b) { s.threadId ^= 1U << b; }},
    {"tickCount", 32, [](StackGuardSources& s, int b) { s.tickCount ^= 1U << b; }},
    {"counter", 64, [](StackGuardSources& s, int b) { s.counter ^= 1ULL << b; }},
    {"stackAddress", 64, [](StackGuardSources& s, int b) { s.stackAddress ^= 1ULL << b; }},
};

TEST(StackGuard, EveryBitOfEverySourceChangesTheGuardOfBothWidths) {
  // A mix that shifts a source out or lets two of its bits cancel in the fold gives an attacker
  // fewer guards to try: a bit whose flip leaves the guard as it was is a bit the guard lacks.
  for (std::size_t row = 0; row < std::size(kSources); ++row) {
    const std::uint64_t mix = MixStackGuard(kSources[row]);
    const std::uint32_t folded = FoldStackGuard(mix);
    for (const Source& source : kEachSource) {
      std::string same64, same32;
      for (int bit = 0; bit < source.bits; ++bit) {
        StackGuardSources flipped = kSources[row];
        source.flip(flipped, bit);
        const std::uint64_t other = MixStackGuard(flipped);
        if (other == mix) same64.append(" ").append(std::to_string(bit));
        if (FoldStackGuard(other) == folded) same32.append(" ").append(std::to_string(bit));
      }
      EXPECT_EQ(same64, "") << "row " << row << ": the 64-bit guard ignores these bits of " << source.name;
      EXPECT_EQ(same32, "") << "row " << row << ": the 32-bit guard ignores these bits of " << source.name;
    }
  }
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
