#include "framework/com_apartment.h"

#include <objbase.h>

bool CComApartment::Enter() {
  if (m_pfnUninitialize != nullptr) return true;

  if (m_hOle32 == nullptr) {
    wchar_t path[MAX_PATH + 16];
    const UINT folder = ::GetSystemDirectoryW(path, MAX_PATH);
    if (folder == 0 || folder >= MAX_PATH) return false;
    ::lstrcatW(path, L"\\ole32.dll");
    // The DLLs that ole32 imports come from the system folder as well: by the search that the
    // process entry set, or else from the folder of ole32 itself.
    m_hOle32 = ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m_hOle32 == nullptr) return false;
  }

  // Looked up, not imported: a static import would load ole32 before the DLL search is set.
  using InitializeFn = HRESULT(WINAPI*)(void*, DWORD);
  using UninitializeFn = void(WINAPI*)();
  const auto initialize = reinterpret_cast<InitializeFn>(
      reinterpret_cast<void*>(::GetProcAddress(m_hOle32, "CoInitializeEx")));
  const auto uninitialize = reinterpret_cast<UninitializeFn>(
      reinterpret_cast<void*>(::GetProcAddress(m_hOle32, "CoUninitialize")));
  if (initialize == nullptr || uninitialize == nullptr) return false;
  // S_FALSE (the thread was an apartment already) is to be ended as well; RPC_E_CHANGED_MODE (a
  // multithreaded one) is not ours to end.
  if (FAILED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) return false;
  m_pfnUninitialize = uninitialize;
  return true;
}

void CComApartment::Leave() {
  if (m_pfnUninitialize == nullptr) return;
  m_pfnUninitialize();
  m_pfnUninitialize = nullptr;
}
