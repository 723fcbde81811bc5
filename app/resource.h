#pragma once
// Resource and command ids of tessaly. Plain #defines: the resource compiler reads this too.
#include "framework/framework_ids.h"

#define IDM_ABOUT 0x0010  // system menu item: the About box (low four bits are the system's)

#define IDD_ABOUT 100
#define IDS_ABOUT 101
#define IDD_COMPOSER 102
#define IDI_APP 128
#define IDR_MAINMENU 129

#define IDC_CREATE 1000
#define IDC_SIZE_LARGE 1001
#define IDC_SIZE_MEDIUM 1002
#define IDC_SIZE_SMALL 1003

#define ID_LOAD_BACKGROUND 32771
#define ID_LOAD_INSERT 32772
