// The application object that the framework's functions find while its tests run; its title is
// the test executable's base name, as a program's would be.
#include "test_app.h"

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(kAppCommand, OnAppCommand)  // void OnAppCommand()
END_MESSAGE_MAP()

namespace {
CTestApp theTestApp;
}

CTestApp& TestApp() { return theTestApp; }
