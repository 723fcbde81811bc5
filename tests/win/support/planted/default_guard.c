/* A trivial program built with the project's flags (the stack protector among them) that keeps
   the compiler run time's own guard: the run time seeds that guard in a static constructor
   through the crypto API, before the program's first line. Placed beside planted DLLs, it shows
   that this seeding loads DLLs by name from the program's folder, which tessaly.exe's own guard
   (framework/stack_guard.cpp) must not. Exits with 0 once it has run. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)previous; (void)commandLine; (void)show;
  /* An array, so that this function is protected and the run time's guard is linked in. */
  char name[MAX_PATH];
  return GetModuleFileNameA(instance, name, sizeof name) != 0 ? 0 : 1;
}
