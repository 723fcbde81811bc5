// A program with the stack guard of the program that ships (framework/stack_guard.cpp), for its
// test. "probe guard" exits with the guard folded to 32 bits; "probe overrun" writes past an array
// in a protected function, which must end the process before that function returns (it exits
// with 0 if it ever gets back).
#include <cstdint>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// count bytes into an array of 8, through a pointer the compiler cannot see through.
__attribute__((noinline)) void Overrun(std::size_t count) {
  char buffer[8];
  volatile char* const target = buffer;
  for (std::size_t i = 0; i < count; ++i) target[i] = 'x';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "overrun") == 0) {
    Overrun(std::size_t(argc) * 32);
    return 0;
  }
  const std::uint64_t guard = __stack_chk_guard;
  return int(std::uint32_t(guard ^ (guard >> 32)));
}
