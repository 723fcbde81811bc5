// The application object that the framework's functions find while its tests run; its title is
// the test executable's base name, as a program's would be.
#include "test_app.h"

#include <objbase.h>

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(kAppCommand, OnAppCommand)  // void OnAppCommand()
END_MESSAGE_MAP()

HRESULT AskForMultithreadedApartment() {
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) ::CoUninitialize();
  return hr;
}

namespace {
CTestApp theTestApp;
}

CTestApp& TestApp() { return theTestApp; }
