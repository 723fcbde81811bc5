#pragma once
// Input, as a person gives it: keys and mouse clicks through the system's input queue. The window
// is made the foreground window first.
#include <windows.h>

#include <functional>
#include <initializer_list>

namespace winbench {

void BringToFront(HWND window);
// Presses and releases one key, e.g. {VK_F1}; a chord goes through PressChord.
void PressKeys(HWND window, std::initializer_list<WORD> keys);
// A chord: the modifiers (VK_MENU, VK_SHIFT, VK_CONTROL) held while key is pressed, e.g.
// PressChord(dialog, {VK_MENU}, VK_F4). A program that reads news of a focus change while keys
// are held by the input lets go of those the display does not see down (under Wine), and the
// chord would come as the plain key; so the modifiers go first, the window's thread and the
// display settle with them held, and the key goes only once the system still sees them down.
// Ends in one of two ways:
// - the key has gone with the modifiers held, the keys are let go, and the window's thread has
//   read them (or the window has gone);
// - a modifier was let go again, or the window left the front, each time the modifiers were
//   pressed (kChordPresses times): fails, saying which, and the key is never sent.
// whileHeld runs each time the modifiers have been pressed, before they are looked at: the
// bench's own test lets one go there.
void PressChord(HWND window, std::initializer_list<WORD> modifiers, WORD key,
                const std::function<void()>& whileHeld = {});
inline constexpr int kChordPresses = 4;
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
