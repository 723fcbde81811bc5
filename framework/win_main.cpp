// The process entry of a program built on the framework: it drives the one global application
// object. Linked into the program itself (not the framework library), so the run time finds it.
#include <windows.h>

#include "framework/dll_search_lock.h"
#include "framework/file_error_report.h"
#include "framework/win_app.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  LockDllSearch();  // before the application's own start-up, any window or any dialog
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  // What escapes start-up (no memory for the first texts, say) is told, not left to terminate.
  try {
    app->InitFromModule(hInstance);
    app->InitInstance();  // runs the main dialog; the framework has no message loop of its own
    return app->ExitInstance();
  } catch (...) {
    AfxReportUnexpectedError(nullptr);
    return 1;
  }
}
