// Files held open by another program at the moment the program opens them for itself alone: the
// header read of a load command, each input of a composite and the output's first look. A hold
// of a moment (a virus scanner, the search indexer, a viewer reading the picture just written)
// is ridden out; a hold that lasts is reported as the sharing violation it is, the output kept.
//
// The hold is a handle of this process that lets every other open through (read, write and
// delete sharing, as a scanner opens), so that only the program's exclusive opens are refused.
// It is let go when the suite's open watcher (open-watch.py, started by held-test.sh) sees an
// open of the file after the program has reached it: that open is one the hold refused, so the
// program is seen trying and failing before the hold goes, whatever the machine's load.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tessaly_driver.h"

namespace {

using namespace e2e;
using namespace winbench;

const wchar_t kSharingViolationAfterName[] = L" は使用中のため、アクセスできません（共有違反）。";
const std::vector<std::uint8_t> kOldOutput = {'o', 'l', 'd'};

// Whether a process holds the file so that no one else may read it (the program's exclusive
// opens): an open that lets everything through is refused.
bool HeldExclusively(const fs::path& file) {
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The file's path on the Unix side, which the watcher watches: the suite's folders lie on Z:.
std::string UnixPath(const fs::path& file) {
  std::wstring path = file.wstring();
  if (path.size() < 3 || (path.compare(0, 3, L"Z:\\") != 0 && path.compare(0, 3, L"z:\\") != 0))
    throw BenchError("not on drive Z:, where the watcher can see it: " + Utf8(path));
  path.erase(0, 2);
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return Utf8(path);
}

// A file held open by this process, let go at the program's first open of it after after (a file
// that the program holds for itself alone once it has reached the step before), or never.
class Hold {
public:
  explicit Hold(const fs::path& file) : m_file(file) {
    m_handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) throw BenchError("cannot hold " + Utf8(file.wstring()));
  }
  ~Hold() {
    if (m_letter.joinable()) m_letter.join();
    LetGo();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  // Lets go, on a thread of its own, once the watcher has seen an open of the file after after is
  // held exclusively (right away where after is empty); lets go without it after a long wait,
  // so that a program that tried once and gave up has its report answered.
  void LetGoAtTheProgramsOpen(const fs::path& after = fs::path()) {
    m_letter = std::thread([this, after] {
      try {
        if (after.empty() || WaitFor([&] { return HeldExclusively(after); }, 60000)) {
          const fs::path opened = Watch();
          m_seen = WaitFor([&] { return fs::exists(opened); }, 60000);
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      m_armed = true;
      LetGo();
    });
    if (after.empty()) WaitFor([&] { return m_armed.load(); }, 60000);
  }
  void LetGo() {
    HANDLE h = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  // Waits for the thread that lets go; whether it saw the program's open before it did.
  bool SeenTrying() {
    if (m_letter.joinable()) m_letter.join();
    return m_seen;
  }

private:
  // Asks the watcher for the next open of the file; returns the name of its answer once it watches.
  fs::path Watch() {
    static std::atomic<int> s_requests{0};
    const fs::path folder = FolderFromEnvironment(L"TESSALY_OPEN_WATCH");
    const std::wstring stem = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++s_requests);
    const std::string path = UnixPath(m_file);
    WriteFileBytes(folder / (stem + L".part"), std::vector<std::uint8_t>(path.begin(), path.end()));
    fs::rename(folder / (stem + L".part"), folder / (stem + L".request"));
    if (!WaitFor([&] { return fs::exists(folder / (stem + L".armed")); }, 60000))
      throw BenchError("the open watcher did not answer (is held-test.sh running the suite?)");
    m_armed = true;
    return folder / (stem + L".opened");
  }

  fs::path m_file;
  HANDLE m_handle = INVALID_HANDLE_VALUE;
  std::thread m_letter;
  std::atomic<bool> m_armed{false};
  bool m_seen = false;
};

// A run in a folder of its own: a copy of the program (its masks are held by some cases), the two
// pictures, and out.bmp holding "old".
struct HeldRun {
  explicit HeldRun(const wchar_t* name) : dir(FreshWorkDir(name)) {
    CopyDist(program);
    PutPicture(background, L"background.bmp");
    PutPicture(insert, L"insert.bmp");
    WriteFileBytes(out, kOldOutput);
  }
  fs::path dir;
  fs::path program = dir / L"program";
  fs::path background = dir / L"背景.bmp", insert = dir / L"挿入.bmp", out = dir / L"out.bmp";
  fs::path mask = MaskOf(program, kMedium);  // 中, checked as the dialog opens
};

enum class At { loadCommand, composite };

struct HeldCase {
  const char* name;
  At at;
  fs::path HeldRun::*held;
  // The file the program holds for itself once it is past the step before the held file's open;
  // nullptr: nothing of the file's is opened between the hold's watch and that open.
  fs::path HeldRun::*after;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

const HeldCase kMomentaryHolds[] = {
    {"BackgroundAtItsLoadCommand", At::loadCommand, &HeldRun::background, nullptr},
    {"Background", At::composite, &HeldRun::background, nullptr},
    // The mask and the output are looked at before the composite, as possible outputs and as the
    // output: they are watched only once the program holds the background, the composite's first
    // open.
    {"Mask", At::composite, &HeldRun::mask, &HeldRun::background},
    {"Insert", At::composite, &HeldRun::insert, nullptr},
    {"OutputAtItsFirstLook", At::composite, &HeldRun::out, &HeldRun::background},
};

class MomentaryHold : public testing::TestWithParam<HeldCase> {};

TEST_P(MomentaryHold, IsRiddenOutAndTheCompositeWritten) {
  const HeldCase& c = GetParam();
  HeldRun run(Wide(c.name).c_str());
  Tessaly t = c.at == At::loadCommand ? Tessaly::Start(run.dir, run.program)
                                      : Tessaly::StartLoaded(run.dir, run.program, run.background, run.insert);
  Hold hold(run.*c.held);
  hold.LetGoAtTheProgramsOpen(c.after ? run.*c.after : fs::path());
  if (c.at == At::loadCommand) {
    t.Load(kLoadBackground, run.background);
    EXPECT_TRUE(hold.SeenTrying()) << "the hold went before the program tried to open the file";
    ExpectNothingShown(t);
    t.Load(kLoadInsert, run.insert);
    t.ComposeOver(run.out);
  } else {
    t.ComposeOver(run.out);
    EXPECT_TRUE(hold.SeenTrying()) << "the hold went before the program tried to open the file";
  }
  ExpectNothingShown(t);
  EXPECT_TRUE(IsComposite(run.out, run.background, run.mask, run.insert));
}

INSTANTIATE_TEST_SUITE_P(Opens, MomentaryHold, testing::ValuesIn(kMomentaryHolds),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A hold that outlasts the program's tries, at the load command and at the composite: the report
// names the file, the picture is not taken, and the old output keeps its bytes.
TEST(LastingHold, IsReportedAsASharingViolationAndTheOutputKept) {
  HeldRun run(L"lasting");
  Tessaly t = Tessaly::Start(run.dir, run.program);
  {
    Hold hold(run.background);
    t.Load(kLoadBackground, run.background);
    ExpectReportNaming(t, run.background, nullptr, kSharingViolationAfterName);
  }
  t.Load(kLoadInsert, run.insert);
  t.Click(kCreate);
  ExpectMessageAndOk(t.WaitMessage(), kNoBackground, kErrorCaption);

  t.Load(kLoadBackground, run.background);
  {
    Hold hold(run.insert);
    t.ComposeOver(run.out);
    ExpectReportNaming(t, run.insert, nullptr, kSharingViolationAfterName);
  }
  EXPECT_TRUE(SameBytes(kOldOutput, run.out));
}

}  // namespace
