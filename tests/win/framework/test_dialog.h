#pragma once
// The dialog template of the framework's tests (test_dialog.rc).
#define IDD_TEST_DIALOG 100
