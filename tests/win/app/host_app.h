#pragma once
// The application object that the hosted main dialog finds, as the program's would be.
#include <functional>

#include "framework/dialog.h"
#include "framework/win_app.h"

CWinApp& HostApp();

// Runs dialog modally as the application's main window, while another thread waits for its
// window, lets it handle what it was sent, gives it to work, and then closes it.
void WorkMainDialog(CDialog& dialog, const std::function<void(HWND window)>& work);
