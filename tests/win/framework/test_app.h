#pragma once
// The application object of the framework's tests.
#include "framework/win_app.h"

class CTestApp : public CWinApp {
public:
  CTestApp() { InitFromModule(::GetModuleHandleA(nullptr)); }

  int m_nAppCommands = 0;  // times the application's own map handled command kAppCommand
  void OnAppCommand() { ++m_nAppCommands; }

  DECLARE_MESSAGE_MAP()
};

// A command only the application's map binds.
inline constexpr UINT kAppCommand = 900;

CTestApp& TestApp();
