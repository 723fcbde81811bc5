#pragma once
// The program's one thread as a single-threaded COM apartment, which the shell asks of every
// caller: the handler that ShellExecuteW runs for a file type, and the parts of the common file
// dialogs that the shell supplies, may be COM objects. OLE1's DDE is left out, as the shell's
// documentation asks.
#include <windows.h>

class CComApartment {
public:
  CComApartment() = default;
  ~CComApartment() { Leave(); }
  CComApartment(const CComApartment&) = delete;
  CComApartment& operator=(const CComApartment&) = delete;

// Operations
  // Makes the calling thread an apartment, once. ole32 is loaded here, after the process entry
  // has set the DLL search, by its full path in the system folder, never by its name alone.
  // Returns whether the thread is one now; without it (no ole32, or the thread already in a
  // multithreaded apartment) the program goes on, and the shell does what it can.
  bool Enter();
  // Ends what Enter began, on the thread that entered; nothing where Enter did not succeed.
  void Leave();

private:
  HMODULE m_hOle32 = nullptr;  // kept loaded for the life of the process: the shell uses it too
  void(WINAPI* m_pfnUninitialize)() = nullptr;  // set while the thread is in the apartment
};
