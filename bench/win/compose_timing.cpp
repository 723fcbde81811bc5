// Times the blend run as the program does it, through the framework's CFile, against the literal
// reading of one call per pixel, on the same 630 x 630 job. Run under Wine by
// bench/win/run-compose-timing.sh; prints the figures, asserts nothing.
//
//   compose_timing BG MASK INSERT OUTDIR [RUNS]
// The paths may be given as the build names them (/...): they are read through drive Z:.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compositor/compose.h"
#include "framework/cfile_layer.h"
#include "framework/file_error_report.h"
#include "literal_compose.h"
#include "winbench/folders.h"

namespace {

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

// An argument path in the form the program's ANSI calls take, through drive Z: for a build path.
std::string WindowsArgument(const char* arg) {
  std::wstring wide(::MultiByteToWideChar(CP_ACP, 0, arg, -1, nullptr, 0), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, arg, -1, wide.data(), int(wide.size()));
  wide.pop_back();  // the terminating zero
  const std::wstring path = winbench::WindowsPath(wide);
  std::string ansi(::WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansi.data(), int(ansi.size()), nullptr, nullptr);
  ansi.pop_back();
  return ansi;
}

template <typename Run>
double MedianMs(int runs, Run run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = NowMs();
    run();
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: compose_timing BG MASK INSERT OUTDIR [RUNS]\n");
    return 2;
  }
  const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 9;
  tessaly::ComposeJob job;
  job.backgroundPath = WindowsArgument(argv[1]);
  job.maskPath = WindowsArgument(argv[2]);
  job.insertPath = WindowsArgument(argv[3]);
  job.header = tessaly::buildOutputHeader();
  const std::string outDir = WindowsArgument(argv[4]);

  CFileLayer files;
  try {
    job.outputPath = outDir + "\\buffered.bmp";
    const double buffered = MedianMs(runs, [&] { tessaly::composePictures(job, files); });
    job.outputPath = outDir + "\\literal.bmp";
    const double literal = MedianMs(std::max(1, runs / 3), [&] { tessaly::test::composeLiterally(job, files); });
    std::printf("blend run through CFile (median of %d): %.2f ms\n", runs, buffered);
    std::printf("literal reading, one call per pixel:    %.2f ms\n", literal);
    std::printf("ratio literal / buffered:               %.1fx\n", literal / buffered);
  } catch (const tessaly::FileError& error) {
    std::fprintf(stderr, "compose_timing: %ls\n", AfxFileErrorText(error).c_str());
    return 1;
  }
  return 0;
}
