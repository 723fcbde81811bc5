#pragma once
#define IDD_PROBE 100
#define IDR_PROBE 101
#define IDC_BOX 1000
#define IDC_ONE 1001
#define IDC_TWO 1002
#define IDC_SAVE 1003
// Exit status of the probe when its dialog ends by IDOK or IDCANCEL.
#define PROBE_EXIT_OK 5
#define PROBE_EXIT_CANCEL 7
