#pragma once
// The application object of tessaly: its start-up shows the main dialog, and the program ends
// when the dialog does.
#include "framework/framework.h"

class CComposerApp : public CWinApp {
public:
  ~CComposerApp() override = default;
  BOOL InitInstance() override;
  int ExitInstance() override;  // 1 where the main dialog could not be made or initialised, else 0

private:
  int m_nExitStatus = 0;
};
