// The process entry of a program built on the framework: it drives the one global application
// object. Linked into the program itself (not the framework library), so the run time finds it.
#include <windows.h>

#include "framework/win_app.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  app->InitFromModule(hInstance);
  if (!app->InitInstance()) return app->ExitInstance();  // no message loop of the framework's own
  return app->Run();
}
