// make run's set-up, on a Linux desktop: F1 and ヘルプ(&H) show the help file in xchm, a native
// viewer, started through the shell's "open" of the help file that the program asks for. The bench
// of this test is made the way make run makes its own (TESSALY_NATIVE_HELP=1); the viewer is a
// Linux process, seen here through the prefix's drive Z:, the machine's root.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tessaly_driver.h"

namespace e2e {
namespace {

using namespace winbench;

// A file of a Linux process, through drive Z: (empty where it cannot be read).
std::string ProcFile(const wchar_t* pid, const wchar_t* name) {
  std::wstring file = std::wstring(L"Z:\\proc\\") + pid + L"\\" + name;
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  char buf[4096];
  DWORD got = 0;
  std::string text;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  ::CloseHandle(h);
  return text;
}

// This run's mark, which every process it starts inherits (native-help-test.sh sets it).
std::string RunMark() {
  char mark[256] = "";
  const DWORD n = ::GetEnvironmentVariableA("TESSALY_HELP_RUN", mark, sizeof mark);
  EXPECT_TRUE(n > 0 && n < sizeof mark) << "TESSALY_HELP_RUN is not set: run through native-help-test.sh";
  return mark;
}

// The arguments of each Linux process whose program is xchm and that this run started (its
// environment holds the run's mark), as UTF-8 with spaces between them. A viewer that anything
// else started is none of this test's business.
std::vector<std::string> XchmCommandLines() {
  static const std::string markEntry = std::string(1, '\0') + "TESSALY_HELP_RUN=" + RunMark() + '\0';
  std::vector<std::string> lines;
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW(L"Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return lines;
  do {
    if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9') continue;
    std::string line = ProcFile(entry.cFileName, L"cmdline");
    for (char& c : line)
      if (c == '\0') c = ' ';
    const std::size_t program = line.find(' ');
    const std::string name = line.substr(0, program);
    if (name != "xchm" && !(name.size() > 5 && name.compare(name.size() - 5, 5, "/xchm") == 0)) continue;
    if (('\0' + ProcFile(entry.cFileName, L"environ")).find(markEntry) == std::string::npos) continue;
    lines.push_back(line);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return lines;
}

// The Linux path, in UTF-8, of a file on drive Z:.
std::string UnixPath(const fs::path& onZ) {
  std::wstring path = onZ.wstring();
  EXPECT_EQ(path.rfind(L"Z:", 0), 0u) << "the dist folder is reached through drive Z:";
  path = path.substr(2);
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  char utf8[2048] = "";
  ::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

TEST(NativeHelp, F1AndTheHelpCommandShowTheHelpFileInXchm) {
  const std::string helpFile = UnixPath(DistDir() / L"テサリー.chm");
  ASSERT_TRUE(XchmCommandLines().empty()) << "no viewer of this run before the test";
  Tessaly t = Tessaly::Start(FreshWorkDir(L"native-help"));
  for (bool f1 : {true, false}) {
    SCOPED_TRACE(f1 ? "F1" : "menu");
    const std::size_t before = XchmCommandLines().size();
    if (f1)
      PressKeys(t.dialog, {VK_F1});
    else
      t.Menu(kHelp);
    std::vector<std::string> viewers;
    const bool started = WaitFor([&] {
      viewers = XchmCommandLines();
      return viewers.size() > before;
    }, 30000);
    ASSERT_TRUE(started) << "no xchm started";
    for (const std::string& viewer : viewers) EXPECT_EQ(viewer, "xchm " + helpFile + " ") << "xchm on the help file";
    EXPECT_TRUE(t.OtherWindows().empty()) << "the program itself shows nothing";
  }
}

}  // namespace
}  // namespace e2e
