/* A program that imports GetTickCount64, a function of Windows Vista and later: the XP import
   check must refuse it. */
#define _WIN32_WINNT 0x0600
#include <windows.h>

int main(void) { return (int)(GetTickCount64() & 1); }
