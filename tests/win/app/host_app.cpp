#include "host_app.h"

namespace {

class CHostApp : public CWinApp {
public:
  CHostApp() { InitFromModule(::GetModuleHandleW(nullptr)); }
};

CHostApp theHostApp;

}  // namespace

CWinApp& HostApp() { return theHostApp; }
