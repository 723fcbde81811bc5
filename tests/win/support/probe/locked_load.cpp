// locked_load.exe NAME...: holds the program's own DLL search lock (framework/dll_search_lock.h)
// and then loads each DLL named on its command line by its name alone, as the system's own code
// does once the program runs. Placed beside planted DLLs, which mark their folder when they are
// loaded, it shows whether the lock keeps the program's folder out of the search.
// Exit status: a bit for each of the lock's preloads (bit i for PreloadedSystemDlls()[i]) that is
// not loaded once the lock is held, or is loaded from the probe's own folder; 0 when every one is
// in and from elsewhere (a planted DLL that ran is told by its marker, not by the status).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "framework/dll_search_lock.h"

namespace {

// The folder of a module's file, with its backslash.
std::wstring FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"";
  std::wstring file(path, n);
  return file.substr(0, file.find_last_of(L'\\') + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  LockDllSearch();

  int status = 0;
  const std::wstring own = FolderOf(nullptr);
  int bit = 0;
  for (const wchar_t* name : PreloadedSystemDlls()) {
    const HMODULE loaded = ::GetModuleHandleW(name);
    // Every one of them is in the system folder of the Wine that runs the probe.
    if (loaded == nullptr || ::lstrcmpiW(FolderOf(loaded).c_str(), own.c_str()) == 0) status |= 1 << bit;
    ++bit;
  }

  int count = 0;
  wchar_t** names = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (names == nullptr) return 0x100;
  for (int i = 1; i < count; ++i) ::LoadLibraryW(names[i]);
  ::LocalFree(names);
  return status;
}
