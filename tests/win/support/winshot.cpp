// winshot.exe CAPTION OUT.png [SECONDS]: waits for a top-level window captioned CAPTION, brings
// it to the front and saves what the screen shows of it as OUT.png. Exit 0 when saved, 1 when no
// such window came in time (default 60 s). Used by tools/run-program.sh on a display of its own.
#include <cstdio>
#include <cwchar>

#include "winbench.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: winshot CAPTION OUT.png [SECONDS]\n");
    return 2;
  }
  DWORD timeoutMs = argc > 3 ? DWORD(_wtoi(argv[3])) * 1000 : 60000;
  try {
    winbench::WindowQuery q;
    q.caption = argv[1];
    HWND window = winbench::WaitWindow(q, timeoutMs);
    winbench::BringToFront(window);
    winbench::WaitPainted(window);
    winbench::Image shot = winbench::CaptureWindow(window);
    winbench::SavePng(shot, argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "winshot: %s\n", e.what());
    return 1;
  }
}
