#pragma once
// Where a dialog goes when it is initialised, read from its template.
#include <windows.h>

// What the framework needs of a dialog template: its placement, style and size.
struct DialogTemplateInfo {
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
};

// Reads a classic or an extended dialog template of the module's resources.
bool ReadDialogTemplate(HINSTANCE hInstance, UINT nIDTemplate, DialogTemplateInfo* info);

// A dialog whose template places it at 0, 0 without a centring or absolute-position style is
// centred: over its owner where it has a visible one, otherwise in the work area of its screen.
void CentreDialogIfAtOrigin(HWND hwnd, const DialogTemplateInfo& info);

// Where a menu bar wraps onto more lines than the dialog was sized for, the template's bottom
// would be cut off: the window grows by the height that the wrapping took.
void GrowDialogForMenuBar(HWND hwnd, const DialogTemplateInfo& info);
