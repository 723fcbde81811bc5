#pragma once
// The application object of the framework's tests.
#include "framework/win_app.h"

// What COM answers the calling thread's request for a multithreaded apartment, the request undone
// where it was granted: RPC_E_CHANGED_MODE in a single-threaded apartment, S_OK in none, S_FALSE
// in a multithreaded one already.
HRESULT AskForMultithreadedApartment();

class CTestApp : public CWinApp {
public:
  CTestApp() {
    InitFromModule(::GetModuleHandleA(nullptr));
    m_hrApartmentAtStart = AskForMultithreadedApartment();
  }

  // What COM answered the main thread just after the framework's start, before any window existed.
  HRESULT m_hrApartmentAtStart = E_FAIL;

  int m_nAppCommands = 0;  // times the application's own map handled command kAppCommand
  void OnAppCommand() { ++m_nAppCommands; }

  DECLARE_MESSAGE_MAP()
};

// A command only the application's map binds.
inline constexpr UINT kAppCommand = 900;

CTestApp& TestApp();
