// DLLs planted beside the program, as in a Downloads folder: a DLL named like a system DLL that
// the program, its run time, the common dialogs or the shell load by name must never be the one
// taken from the program's folder, from start-up to exit. Wine is told to prefer a DLL file it
// finds over its own (WINEDLLOVERRIDES=name=n,b for each name), as Windows takes the first file of
// its search order; the planted DLL (support/planted/) leaves a marker beside itself when a
// process loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

namespace {

// Every DLL of the README's table that the 32-bit program loads under Wine and that Windows would
// look for by name, the program's folder first, where nothing protects the search: the crypto
// provider that the compiler run time's stack guard would load before WinMain (rsaenh, and the
// DLLs that it imports: bcrypt and crypt32 under Wine, cryptsp and cryptbase on Windows), and the
// DLLs that the dialogs and the shell load by name once the program runs.
//
// Not planted: uxtheme.dll and version.dll, which the program also takes from the system folder
// first, because under Wine no code of the program runs before Wine's own DLLs have loaded them
// (Wine's user32 imports version.dll; Wine's comctl32, as it initialises, loads uxtheme.dll by
// name and lets it go again), and a planted version.dll, which lacks what user32 imports, keeps the
// program from starting at all. Nor the DLLs that Wine's loader takes for the imports of the
// program's own imports (shcore, winspool.drv, compstui, ...): Windows takes those from the
// system folder, its KnownDLLs and their imports, and Wine does not.
const std::vector<std::wstring> kPlanted = {
    L"bcrypt", L"crypt32", L"cryptsp", L"cryptbase", L"rsaenh", L"msimg32", L"dwmapi",
};

// The markers of planted DLLs that a process has loaded, in folder, sorted.
std::vector<std::wstring> MarkersIn(const fs::path& folder) {
  std::vector<std::wstring> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == L".loaded") found.push_back(entry.path().stem().stem().wstring());
  std::sort(found.begin(), found.end());
  return found;
}

void RemoveMarkers(const fs::path& folder) {
  for (const std::wstring& name : MarkersIn(folder)) fs::remove(folder / (name + L".dll.loaded"));
}

std::string Listed(const std::vector<std::wstring>& names) {
  std::string text;
  for (const std::wstring& n : names) text += (text.empty() ? "" : ", ") + Utf8(n);
  return text.empty() ? "none" : text;
}

// Expects no planted DLL loaded since the last step; any that was is reported for this step alone.
void ExpectNoneLoadedBy(const fs::path& folder, const char* step) {
  EXPECT_EQ(Listed(MarkersIn(folder)), "none") << "loaded from the program's folder by " << step;
  RemoveMarkers(folder);
}

std::wstring Environment(const wchar_t* name) {
  wchar_t buf[4096];
  const DWORD n = ::GetEnvironmentVariableW(name, buf, DWORD(std::size(buf)));
  return n > 0 && n < std::size(buf) ? std::wstring(buf, n) : L"";
}

// A copy of the program in work\Downloads with every planted DLL beside it, and the three control
// programs.
fs::path PlantedFolder(const fs::path& work) {
  const fs::path folder = work / L"Downloads";
  CopyDist(folder);
  const fs::path planted = FolderFromEnvironment(L"TESSALY_PLANTED_DIR");
  for (const std::wstring& n : kPlanted) fs::copy_file(planted / L"planted.dll", folder / (n + L".dll"));
  for (const wchar_t* control : {L"load_by_name.exe", L"default_guard.exe", L"locked_load.exe"})
    fs::copy_file(planted / control, folder / control);
  return folder;
}

std::wstring PlantedNames() {
  std::wstring names;
  for (const std::wstring& name : kPlanted) names += (names.empty() ? L"" : L" ") + name + L".dll";
  return names;
}

TEST(DllSearch, NoDllPlantedBesideTheProgramIsLoadedFromStartUpToExit) {
  // Wine takes the load orders of a process from the environment it starts with, which the test
  // run gives this driver (TESSALY_WINE_DLL_OVERRIDES, tools/wine-env.sh) and the programs it
  // starts inherit.
  const std::wstring overrides = L";" + Environment(L"WINEDLLOVERRIDES") + L";";
  for (const std::wstring& name : kPlanted)
    ASSERT_NE(overrides.find(L";" + name + L"=n,b;"), std::wstring::npos)
        << Utf8(name) << " has no load order of its own; WINEDLLOVERRIDES is " << Utf8(overrides);

  const fs::path work = FreshWorkDir(L"planted");
  const fs::path folder = PlantedFolder(work);

  // Where nothing protects the search, a load by name takes each planted file.
  Process loader = Process::Start(folder / L"load_by_name.exe", folder, PlantedNames());
  EXPECT_EQ(loader.WaitExit(), 0u) << "planted DLLs that did not load by name";
  std::vector<std::wstring> want = kPlanted;
  std::sort(want.begin(), want.end());
  ASSERT_EQ(Listed(MarkersIn(folder)), Listed(want)) << "a load by name did not take every planted DLL: the check would prove nothing";
  RemoveMarkers(folder);
  // A program of the same flags that keeps the run time's own stack guard takes the planted bcrypt
  // before its first line: the load that tessaly.exe's own guard must not make.
  Process guard = Process::Start(folder / L"default_guard.exe", folder);
  EXPECT_EQ(guard.WaitExit(), 0u);
  const std::vector<std::wstring> taken = MarkersIn(folder);
  ASSERT_NE(std::find(taken.begin(), taken.end(), L"bcrypt"), taken.end())
      << "the run time's guard took " << Listed(taken) << ", not the planted bcrypt: the check would prove nothing";
  RemoveMarkers(folder);
  // The lock that WinMain takes, held by a probe of this build: a load by name finds none of the
  // planted DLLs, and each DLL that the lock loads by its full path is in, from the system folder
  // (a path made wrong loads nothing, and under Wine nothing else loads those by name in the
  // program: only this shows it).
  Process locked = Process::Start(folder / L"locked_load.exe", folder, PlantedNames());
  EXPECT_EQ(locked.WaitExit(), 0u) << "a bit for each of the lock's preloads (uxtheme, dwmapi, msimg32, version) "
                                       "not loaded from the system folder";
  ExpectNoneLoadedBy(folder, "a load by name under the program's lock");

  // The program, through start-up, both file dialogs, a composite, About, the help and its end.
  // A planted DLL that was taken can keep the program from coming up at all: then the markers
  // tell why.
  Tessaly t;
  try {
    t = Tessaly::Start(work, folder);
  } catch (const BenchError& e) {
    FAIL() << e.what() << "; planted DLLs loaded: " << Listed(MarkersIn(folder));
  }
  ExpectNoneLoadedBy(folder, "start-up");
  t.Load(kLoadBackground, Picture(L"background.bmp"));
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  ExpectNoneLoadedBy(folder, "the open dialog");
  t.Compose(work / L"out.bmp");
  ExpectNoneLoadedBy(folder, "the save dialog or the composite");
  EXPECT_TRUE(IsComposite(work / L"out.bmp", Picture(L"background.bmp"), MaskOf(folder, kMedium), Picture(L"insert.bmp")));
  ExpectNothingShown(t);

  HWND about = OpenAboutBySystemMenu(t, L"dll-search-system-menu");
  ClickButton(about, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
  ExpectNoneLoadedBy(folder, "the system menu or About");

  const auto before = ProcessesNamed(L"hh.exe");
  t.Menu(kHelp);
  ExpectHelpViewerOn(t, before, folder / L"テサリー.chm");
  ExpectNothingShown(t);
  ExpectNoneLoadedBy(folder, "the help command");

  t.Menu(kExitCommand);
  EXPECT_EQ(t.process.WaitExit(), 0u);
  ExpectNoneLoadedBy(folder, "the program's end");
}

// A manifest file laid beside a program that names uxtheme.dll as a file of the program's own
// assembly: where the system takes it, a load of uxtheme.dll by name goes to the file beside the
// program, whatever the DLL search says. uxtheme is the DLL that comctl32 loads by name as it
// initialises.
const char kPlantedManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "  <assemblyIdentity type=\"win32\" name=\"planted\" version=\"1.0.0.0\"/>\r\n"
    "  <file name=\"uxtheme.dll\"/>\r\n"
    "</assembly>\r\n";

void WriteText(const fs::path& file, const char* text) {
  std::FILE* f = _wfopen(file.c_str(), L"wb");
  ASSERT_NE(f, nullptr) << Utf8(file.wstring());
  std::fputs(text, f);
  std::fclose(f);
}

TEST(DllSearch, AManifestPlantedBesideTheProgramSendsNoLoadToAPlantedDll) {
  // The embedded manifest is the program's one: the one beside it is not read, so uxtheme comes
  // from the system folder, through start-up, the open dialog and the end. The suite's load
  // orders take a uxtheme.dll found first (the other row plants none).
  ASSERT_NE((L";" + Environment(L"WINEDLLOVERRIDES") + L";").find(L";uxtheme=n,b;"), std::wstring::npos);
  const fs::path work = FreshWorkDir(L"manifest");
  const fs::path folder = work / L"Downloads";
  CopyDist(folder);
  const fs::path planted = FolderFromEnvironment(L"TESSALY_PLANTED_DIR");
  fs::copy_file(planted / L"planted.dll", folder / L"uxtheme.dll");
  fs::copy_file(planted / L"locked_load.exe", folder / L"locked_load.exe");
  for (const wchar_t* program : {L"tessaly.exe", L"locked_load.exe"})
    WriteText(folder / (std::wstring(program) + L".manifest"), kPlantedManifest);

  // A program of this build with no manifest of its own, holding the program's DLL search lock,
  // takes the plant through the manifest beside it: the row would prove nothing otherwise.
  Process locked = Process::Start(folder / L"locked_load.exe", folder, L"uxtheme.dll");
  locked.WaitExit();
  ASSERT_EQ(Listed(MarkersIn(folder)), "uxtheme") << "the manifest beside a program without one of its own did not "
                                                     "send uxtheme.dll to the plant: the check would prove nothing";
  RemoveMarkers(folder);

  Tessaly t;
  try {
    t = Tessaly::Start(work, folder);
  } catch (const BenchError& e) {
    FAIL() << e.what() << "; planted DLLs loaded: " << Listed(MarkersIn(folder));
  }
  // Under this load order Wine's comctl32, as it initialises, loads a uxtheme.dll found first by
  // name, before any code of the program runs, with a manifest or without one (the README's table
  // of the DLLs of a run): told, not checked. What the program's own manifest decides comes after.
  if (!MarkersIn(folder).empty()) std::printf("before WinMain, Wine's comctl32 took: %s\n", Listed(MarkersIn(folder)).c_str());
  RemoveMarkers(folder);
  t.Load(kLoadBackground, Picture(L"background.bmp"));
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  ExpectNoneLoadedBy(folder, "the open dialog");
  t.Compose(work / L"out.bmp");
  ExpectNoneLoadedBy(folder, "the save dialog or the composite");
  HWND about = OpenAboutBySystemMenu(t, L"dll-search-manifest-about");
  ClickButton(about, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
  ExpectNoneLoadedBy(folder, "the system menu or About");
  ExpectNothingShown(t);
  t.Menu(kExitCommand);
  EXPECT_EQ(t.process.WaitExit(), 0u);
  ExpectNoneLoadedBy(folder, "the program's end");
}

}  // namespace
