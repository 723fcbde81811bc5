// Why and how the DLL search is locked: dll_search_lock.h. Nothing of the program or its run time
// loads a DLL before WinMain calls this (the stack protector's guard is seeded without one:
// stack_guard.cpp); what loads earlier is the system's, for the program's own imports.
#include "framework/dll_search_lock.h"

#include <windows.h>

#include <iterator>

namespace {

// A load by name looks in the program's own folder first, where a file of one of these names
// would run with the user's rights.
const wchar_t* const kSystemDlls[] = {
    // Visual styles: comctl32 and the themed drawing of windows and dialogs load it.
    L"uxtheme.dll",
    // Desktop composition (Windows Vista and later), which the themed frames and the file
    // dialogs of those versions use. Windows XP has none; the load simply fails.
    L"dwmapi.dll",
    // AlphaBlend and TransparentBlt: the file dialogs load it to draw their lists and icons.
    L"msimg32.dll",
    // File version information: the shell loads it to read the versions of files, for the
    // details that the file dialogs show among others.
    L"version.dll",
};
// ole32, rpcrt4, combase and shcore, which the dialogs load as well, are KnownDLLs where Windows
// has them, and a KnownDLL and the DLLs it imports are always taken from the system folder.

}  // namespace

std::span<const wchar_t* const> PreloadedSystemDlls() { return kSystemDlls; }

void LockDllSearch() {
  ::SetDllDirectoryW(L"");

  // Looked up: a static import of it would keep the program from starting on Windows XP.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  const bool systemOnly = setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);

  wchar_t path[MAX_PATH + 32];
  const UINT folder = ::GetSystemDirectoryW(path, MAX_PATH);
  if (folder == 0 || folder >= MAX_PATH) return;
  // The DLLs that these import come from the system folder too: through the default search set
  // above, or else from the folder of the DLL that imports them.
  const DWORD flags = systemOnly ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH;
  // No system message box while they load (a DLL of these whose own imports are missing on this
  // Windows is simply not loaded): added to the error mode the process was given, which may hold
  // more (a parent's), and that mode restored afterwards. SetErrorMode returns the mode it
  // replaces; GetErrorMode is not on Windows XP.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  ::SetErrorMode(oldMode | SEM_FAILCRITICALERRORS);
  for (const wchar_t* name : kSystemDlls) {
    path[folder] = L'\0';
    ::lstrcatW(path, L"\\");
    ::lstrcatW(path, name);
    ::LoadLibraryExW(path, nullptr, flags);  // kept loaded for the life of the process
  }
  ::SetErrorMode(oldMode);
}
