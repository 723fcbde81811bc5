#pragma once
// The framework's standard command ids. Plain #defines: the resource compiler reads this too.
#define ID_APP_EXIT 0xE141  // 57665: end the program
#define ID_HELP 0xE146      // 57670: show help; F1 sends it to the main window
