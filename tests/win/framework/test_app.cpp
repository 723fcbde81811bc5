// The application object that the framework's functions find while its tests run; its title is
// the test executable's base name, as a program's would be.
#include <windows.h>

#include "framework/win_app.h"

namespace {

class CTestApp : public CWinApp {
public:
  CTestApp() { InitFromModule(::GetModuleHandleA(nullptr)); }
};

CTestApp theTestApp;

}  // namespace
