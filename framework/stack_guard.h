// The mix that makes the stack protector's guard of the program that ships (stack_guard.cpp) from
// what the process can read at start-up without loading a DLL. Declared here so that a test can
// show that every bit of every source counts.
#pragma once

#include <cstdint>

// The sources of the guard, as read as the process starts.
struct StackGuardSources {
  std::uint64_t time;          // the system time (FILETIME, 100 ns units)
  std::uint32_t processId;
  std::uint32_t threadId;
  std::uint32_t tickCount;     // milliseconds since the system started
  std::uint64_t counter;       // the performance counter
  std::uint64_t stackAddress;  // an address on the stack, which ASLR moves
};

// The 64-bit guard: each source in turn is added into the state, which then goes through
// splitmix64's finaliser, a bijection of 64 bits in which each input bit changes each output bit
// with a probability of one half. A change in any one bit of any source therefore always changes
// the result (each step is a bijection of the state, for given later sources).
std::uint64_t MixStackGuard(const StackGuardSources& sources);

// The 32-bit guard from the 64-bit mix: its halves folded together, so that both count.
std::uint32_t FoldStackGuard(std::uint64_t mix);
