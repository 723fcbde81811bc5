#pragma once
// Input, as a person gives it: keys and mouse clicks through the system's input queue. The window
// is made the foreground window first.
#include <windows.h>

#include <initializer_list>

namespace winbench {

void BringToFront(HWND window);
// Presses and releases the keys; modifiers (VK_MENU, VK_SHIFT, VK_CONTROL) come first in the list
// and are held while the last key is pressed, e.g. {VK_MENU, VK_F4}.
void PressKeys(HWND window, std::initializer_list<WORD> keys);
// The same keys to whatever has the keyboard now (an open menu, for one), without choosing a window.
void TypeKeys(std::initializer_list<WORD> keys);
// Moves the pointer to p and waits until it stays there (the display's own pointer events may
// move it away at first: it is put back).
void RestPointer(POINT p);
// A left click in the middle of window, with the real mouse.
void Click(HWND window);
// A click of a button the way a program does it (BM_CLICK), for buttons in the way of nothing.
void ClickButton(HWND dialog, int id);
// Posts a command as a menu item chosen from the menu bar would.
void PostCommand(HWND window, int id);
void PostSysCommand(HWND window, WPARAM command);

}  // namespace winbench
