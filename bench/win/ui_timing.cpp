// Times the program as a person meets it: from the save dialog's confirmation to the window
// answering again and the output complete, with real pictures. Run under Wine by
// bench/win/run-ui-timing.sh; prints the figures, asserts nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tessaly_driver.h"
#include "winbench.h"

namespace fs = std::filesystem;

namespace {

double NowMs() {
  LARGE_INTEGER frequency, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&now);
  return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

// True once the output has its full length and its writer has let go of it.
bool OutputComplete(const fs::path& out) {
  std::error_code ec;
  if (fs::file_size(out, ec) != e2e::kPictureFileSize || ec) return false;
  HANDLE h = ::CreateFileW(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const int runs = 9;
  try {
    const fs::path work = winbench::FreshWorkDir(L"ui_timing");
    e2e::Tessaly t = e2e::Tessaly::Start(work);
    t.Load(e2e::kLoadBackground, e2e::Picture(L"background.bmp"));
    t.Load(e2e::kLoadInsert, e2e::Picture(L"insert.bmp"));

    std::vector<double> toClosed, toResponsive, toComplete;
    for (int run = 0; run < runs; ++run) {
      const fs::path out = work / (L"out" + std::to_wstring(run) + L".bmp");
      HWND save = t.OpenSaveDialog();
      const double confirmed = NowMs();
      winbench::ChooseFile(save, out);
      while (::IsWindow(save) && NowMs() - confirmed < 20000) ::Sleep(1);  // polled finely
      const double closed = NowMs();
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(t.dialog, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
      const double responsive = NowMs();
      winbench::WaitFor([&] { return OutputComplete(out); }, 20000);
      const double complete = NowMs();
      toClosed.push_back(closed - confirmed);
      toResponsive.push_back(responsive - closed);
      toComplete.push_back(complete - confirmed);
    }
    std::printf("median of %d composites under Wine:\n", runs);
    std::printf("  save dialog confirmed -> dialog gone:        %.1f ms\n", Median(toClosed));
    std::printf("  save dialog gone -> main window answers:     %.1f ms (longest %.1f ms)\n",
                Median(toResponsive), *std::max_element(toResponsive.begin(), toResponsive.end()));
    std::printf("  save dialog confirmed -> output complete:    %.1f ms\n", Median(toComplete));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ui_timing: %s\n", e.what());
    return 1;
  }
  return 0;
}
