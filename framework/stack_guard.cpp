// The stack protector's guard and its failure routine, in place of those of the compiler's run
// time (libssp), for the program that ships.
//
// Why the program has its own: libssp seeds the guard in a static constructor from
// CryptAcquireContextA and CryptGenRandom. That call loads the system's crypto provider and what
// it needs (cryptsp, cryptbase and rsaenh on Windows 7; bcrypt on later versions; rsaenh, bcrypt
// and crypt32 under Wine), and it runs before WinMain, so before the program has locked its DLL
// search (win_main.cpp): those DLLs, none of them a KnownDLL, were taken from the program's own
// folder when a file of that name lay there. Locking the search earlier still (a TLS callback)
// would leave the crypto provider loaded into every run for a guard value alone. So the guard is
// seeded here without loading anything, as the platform's own compilers seed theirs: the time,
// the process and thread ids, the tick count, the performance counter and an address on the
// stack (which ASLR moves), mixed so that every bit of each counts (stack_guard.h), all read from
// kernel32, which every process has loaded before its first instruction. The program then imports
// no crypto function at all.
//
// Built into a static library of its own (tessaly_stack_guard): the linker takes this object only
// when protected code refers to the guard, before it reaches libssp, so libssp's object is never
// linked, and a build without the protector holds no guard (the PE check looks for the failure
// routine's message).
//
// Neither routine may itself be protected: the seeding changes the guard that its own epilogue
// would check, and the failure routine runs on a stack known to be overwritten.
#include "framework/stack_guard.h"

#include <windows.h>

#include <cstdint>

extern "C" {
// The value that protected code copies into its frame and checks before it returns; never zero.
std::uintptr_t __stack_chk_guard = static_cast<std::uintptr_t>(0x2F8E6A4DC1B35097ULL);

[[noreturn]] void __stack_chk_fail();
}

namespace {

// splitmix64's finaliser (Steele, Lea and Flood, "Fast splittable pseudorandom number
// generators", 2014, with the constants of its 64-bit variant 13).
__attribute__((no_stack_protector)) std::uint64_t Finalise(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Runs before every other static constructor of the program (101 is the first priority a program
// may use; the run time's own start-up before it has no protected code), so before any protected
// function is entered.
__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  StackGuardSources sources;
  sources.time = (std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  sources.processId = ::GetCurrentProcessId();
  sources.threadId = ::GetCurrentThreadId();
  sources.tickCount = ::GetTickCount();
  sources.counter = std::uint64_t(counter.QuadPart);
  sources.stackAddress = reinterpret_cast<std::uintptr_t>(&now);

  const std::uint64_t mix = MixStackGuard(sources);
  std::uintptr_t guard = sizeof(std::uintptr_t) < sizeof(mix)
      ? static_cast<std::uintptr_t>(FoldStackGuard(mix)) : static_cast<std::uintptr_t>(mix);
  if (guard == 0) guard = __stack_chk_guard;  // a zero guard is the easiest to forge
  __stack_chk_guard = guard;
}

}  // namespace

// Called by the constructor above, before the guard is set: not protected either.
__attribute__((no_stack_protector)) std::uint64_t MixStackGuard(const StackGuardSources& sources) {
  // Each source is taken whole, never shifted: a shift would push its high bits out.
  const std::uint64_t each[] = {sources.time, sources.processId, sources.threadId, sources.tickCount,
                                sources.counter, sources.stackAddress};
  std::uint64_t state = 0;
  for (const std::uint64_t source : each) state = Finalise(state + 0x9E3779B97F4A7C15ULL + source);
  return state;
}

__attribute__((no_stack_protector)) std::uint32_t FoldStackGuard(std::uint64_t mix) {
  return std::uint32_t(mix ^ (mix >> 32));
}

// A protected function found its guard overwritten: the stack is not to be trusted, so nothing of
// the program runs again: no handler, no unwinding, no destructor. The message goes to the
// standard error where the process has one (started from a console with its error redirected),
// and the process ends with the code that Windows uses for an overrun detected this way.
extern "C" __attribute__((no_stack_protector)) void __stack_chk_fail() {
  static const char kMessage[] = "*** stack smashing detected ***: terminated\r\n";
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteFile(error, kMessage, DWORD(sizeof kMessage - 1), &written, nullptr);
  }
  ::TerminateProcess(::GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  for (;;) {
  }
}
