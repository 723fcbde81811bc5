#pragma once
// The application object that the hosted main dialog finds, as the program's would be.
#include "framework/win_app.h"

CWinApp& HostApp();
