// tessaly.exe on the systems of its users beyond the one the other suites set up: Wine's ANSI code
// page set to another than 932 (tests/win/e2e/systems-test.sh cp1252, utf8, cp950: the last the
// long names only), and each Windows version that Wine reports (systems-test.sh versions,
// start-up, composite and About only). The texts are read through the wide API and must be the
// Japanese the user reads, whatever the code page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

namespace {

// The ANSI code page of the program under test: the system's, or UTF-8 where the manifest of the
// bench lies beside the program (tests/win/support/utf8.manifest; this test program has none).
UINT ProgramCodePage() { return fs::exists(DistDir() / L"tessaly.exe.manifest") ? CP_UTF8 : ::GetACP(); }

// A folder name of characters that the program's code page holds beyond ASCII, so that a name
// read in another code page than the program's would show otherwise.
std::wstring NameOfTheCodePage() {
  switch (ProgramCodePage()) {
    case 932: return L"ソフト表";
    case CP_UTF8: return L"ソフト表 Café";
    case 950: return L"許功";
    default: return L"Café déjà";
  }
}

// Characters of the program's code page beyond ASCII, and the bytes that each of them takes there:
// three in UTF-8; two in code pages 932 and 950, where 表, 許 and 功 end in a trail byte of the
// backslash's value; one in 1252.
struct CodePageCharacters {
  std::wstring characters;
  std::size_t bytes;
};
CodePageCharacters CharactersOfTheCodePage() {
  switch (ProgramCodePage()) {
    case CP_UTF8: return {L"あ表", 3};
    case 932: return {L"ソ表", 2};
    case 950: return {L"許功", 2};
    default: return {L"éè", 1};
  }
}

// A path of exactly `bytes` bytes in the program's code page: root (ASCII), three folders of one
// letter, folders of 30 characters of the code page, and a file name of ASCII letters that makes
// up the rest, ending in ".bmp".
fs::path PathOfBytes(const fs::path& root, std::size_t bytes) {
  const CodePageCharacters c = CharactersOfTheCodePage();
  fs::path path = root / L"a" / L"b" / L"c";
  std::size_t used = path.wstring().size() + 1;  // with the backslash before what follows
  const std::size_t folderBytes = 30 * c.bytes + 1;
  std::wstring folder;
  while (folder.size() < 30) folder += c.characters;
  while (used + folderBytes + 10 <= bytes) {
    path /= folder;
    used += folderBytes;
  }
  return path / (std::wstring(bytes - used - 4, L'a') + L".bmp");
}

// F1, then ヘルプ on the menu bar, each starting a help viewer on chm.
void ExpectHelpByF1AndMenu(Tessaly& t, const fs::path& chm, HelpPath named = HelpPath::whole) {
  for (bool f1 : {true, false}) {
    SCOPED_TRACE(f1 ? "F1" : "menu");
    auto before = ProcessesNamed(L"hh.exe");
    if (f1)
      PressKeys(t.dialog, {VK_F1});
    else
      t.Menu(kHelp);
    ExpectHelpViewerOn(t, before, chm, named);
  }
}

// The Windows version that the system reports to programs of this prefix, "major.minor.build".
std::string ReportedWindowsVersion() {
  using GetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto get = reinterpret_cast<GetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (get == nullptr || get(&info) != 0) return "unknown";
  return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
         std::to_string(info.dwBuildNumber);
}

}  // namespace

TEST(Systems, MainDialogShowsItsJapaneseTexts) {
  // The system the run is for, as the bench has set it.
  if (const char* cp = std::getenv("TESSALY_EXPECT_ACP")) {
    EXPECT_EQ(std::to_string(ProgramCodePage()), cp);
  }
  if (const char* version = std::getenv("TESSALY_EXPECT_WINDOWS")) {
    EXPECT_EQ(ReportedWindowsVersion(), version);
  }
  Tessaly t = Tessaly::Start(FreshWorkDir(L"texts"));  // found by its caption, kMainCaption
  BringToFront(t.dialog);
  Screenshot(t.dialog, L"main-dialog");
  ExpectMainDialogAsItOpens(t);
}

TEST(Systems, CompositeIsWrittenByteForByte) {
  const fs::path dir = FreshWorkDir(L"composite");
  Tessaly t = Tessaly::StartLoaded(dir);
  t.Click(kSmall);
  t.Compose(dir / L"out.bmp");
  EXPECT_TRUE(IsComposite(dir / L"out.bmp",
                          Picture(L"background.bmp"), MaskOf(DistDir(), kSmall), Picture(L"insert.bmp")));
  EXPECT_TRUE(t.OtherWindows().empty());
}

TEST(Systems, AboutItemOfTheSystemMenuOpensTheAboutBox) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"about"));
  // (Wine keeps a menu's texts in the process that owns it: the item's text is seen on the
  // screenshot only.)
  HWND about = OpenAboutBySystemMenu(t, L"system-menu");
  Screenshot(about, L"about-box");
  EXPECT_EQ(StaticsOf(about).texts, (std::vector<std::wstring>{L"tessaly Version 1.0", L"(C) 2026 tessaly の作者"}));
  ClickButton(about, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }));
  EXPECT_TRUE(t.process.Running());
}

TEST(Systems, MessagesOfEachKindReadInJapaneseWithTheNamesInTheSystemsCodePage) {
  const fs::path dir = FreshWorkDir(L"messages") / NameOfTheCodePage();
  fs::create_directories(dir);
  Tessaly t = Tessaly::Start(dir);

  // A validation message, in its own words and caption.
  t.Click(kCreate);
  MessageBoxInfo validation = t.WaitMessage();
  Screenshot(validation.window, L"validation-message");
  ExpectMessageAndOk(validation, kNoBackground, kErrorCaption);

  // The framework's file-error report, naming the file in the system's code page.
  const fs::path missing = dir / L"absent.bmp";
  t.Load(kLoadBackground, missing);
  ExpectReportNaming(t, missing, L"file-error-report", L" が見つかりません。");

  // A message naming a file: a picture changed after it was chosen.
  const fs::path background = dir / L"fond.bmp";
  fs::copy_file(Picture(L"background.bmp"), background);
  t.Load(kLoadBackground, background);
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  WriteFileBytes(background, ReadFileBytes(Picture(L"depth32.bmp")));
  t.Compose(dir / L"out.bmp");
  MessageBoxInfo naming = t.WaitMessage();
  Screenshot(naming.window, L"picture-changed");
  ExpectNamingMessageAndOk(naming, background.wstring(), kPictureChangedAfterName, kPictureChangedCaption);

  // A name that the code page lacks is refused as the program has always refused it, shown with
  // "?" where the code page has no character. UTF-8 lacks none: the picture is read.
  const fs::path hangul = dir / L"한글.bmp";
  fs::copy_file(Picture(L"insert2.bmp"), hangul);
  t.Load(kLoadInsert, hangul);
  if (ProgramCodePage() == CP_UTF8) {
    ExpectNothingShown(t);
  } else {
    ExpectNamingMessageAndOk(t.WaitMessage(), (dir / L"??.bmp").wstring(), kNameUnrepresentableAfterName,
                             kFileNameCaption);
  }
  EXPECT_TRUE(t.OtherWindows().empty());
}

// Code page 1252 has the superscript digits, which Windows takes for the digits of a device name:
// COM¹ is a serial port wherever it is named. Under Wine they are plain files, which is how a test
// can hand them to the open dialog at all; the program refuses them by their name before opening.
TEST(Systems, DeviceNamesWithSuperscriptDigitsAreRefusedAtTheOpenDialogUnderCodePage1252) {
  if (ProgramCodePage() != 1252) GTEST_SKIP() << "the superscript digits of code page 1252";
  const fs::path dir = FreshWorkDir(L"superscript-devices");
  Tessaly t = Tessaly::Start(dir);
  for (const wchar_t* name : {L"COM¹.bmp", L"LPT³"}) {
    SCOPED_TRACE(Utf8(name));
    const fs::path picture = dir / name;
    WriteFileBytes(picture, ReadFileBytes(Picture(L"background.bmp")));
    ASSERT_TRUE(fs::is_regular_file(picture)) << "a file of that name on the disk";
    t.Load(kLoadBackground, picture);
    ExpectReportNaming(t, picture, name[0] == L'C' ? L"superscript-com-report" : nullptr,
                       L" は Windows が予約している名前か、ディスク上のファイルではないため、使えません。");
  }
  t.Click(kCreate);  // neither was taken for the background
  ExpectMessageAndOk(t.WaitMessage(), kNoBackground, kErrorCaption);
}

TEST(Systems, HelpOpensFromTheLongestFolderTheProgramKeepsItsPathIn) {
  // The executable's path takes 259 bytes, the most a narrow path holds: the masks still fit
  // beside it (the composite works), the help file's name does not, and it opens all the same:
  // its whole path takes 256 units, which Wine's shell refuses, so by its short name.
  const fs::path root = FreshShortRoot();
  const fs::path program = root / std::wstring(200, L'a') / std::wstring(259 - (root.wstring().size() + 1) - 201 - 12, L'b');
  ASSERT_EQ((program / L"tessaly.exe").wstring().size(), 259u);
  CopyDist(program);
  const fs::path work = FreshWorkDir(L"help");
  Tessaly t = Tessaly::Start(work, program);
  ExpectHelpByF1AndMenu(t, program / L"テサリー.chm", HelpPath::wholeOrShortName);
  t.Load(kLoadBackground, Picture(L"background.bmp"));
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  t.Compose(work / L"out.bmp");
  EXPECT_TRUE(IsComposite(work / L"out.bmp",
                          Picture(L"background.bmp"), MaskOf(program, kMedium), Picture(L"insert.bmp")));
}

TEST(Systems, HelpOpensFromTheProgramsFolder) {
  Tessaly t = Tessaly::Start(FreshWorkDir(L"help-here"));
  ExpectHelpByF1AndMenu(t, DistDir() / L"テサリー.chm");
  ExpectNothingShown(t);
}

TEST(Systems, LongNamesAreShownWholeAndTheLimitIs259BytesOfTheProgramsCodePage) {
  // Paths of 258 and 260 bytes in the program's code page; and one of 250 bytes whose folders are
  // there but not the file: a folder of ASCII letters (180 or more whatever the suite's root, wider
  // than the screen on one line) and one of 12 characters of the code page.
  const fs::path root = FreshShortRoot();
  const fs::path fits = PathOfBytes(root / L"fits", 258), tooLong = PathOfBytes(root / L"long", 260);
  const CodePageCharacters c = CharactersOfTheCodePage();
  std::wstring twelve;
  while (twelve.size() < 12) twelve += c.characters;
  const std::size_t letters = 250 - (root.wstring().size() + 1) - (12 * c.bytes + 1) - 6;  // root\ twelve\ a.bmp
  const fs::path missing = root / std::wstring(letters, L'd') / twelve / L"a.bmp";
  PutPicture(fits, L"background.bmp");
  PutPicture(tooLong, L"insert2.bmp");
  fs::create_directories(missing.parent_path());
  const fs::path work = FreshWorkDir(L"long-names");
  Tessaly t = Tessaly::Start(work);

  t.Load(kLoadBackground, tooLong);
  MessageBoxInfo naming = t.WaitMessage();
  Screenshot(naming.window, L"name-too-long");
  ExpectNamingMessageAndOk(naming, tooLong.wstring(), kNameTooLongAfterName, kFileNameCaption);

  t.Load(kLoadBackground, missing);
  ExpectReportNaming(t, missing, L"file-error-long-name", L" が見つかりません。");

  // The name of 258 bytes is found, read and blended.
  t.Load(kLoadBackground, fits);
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  ExpectNothingShown(t);
  t.Compose(work / L"out.bmp");
  EXPECT_TRUE(IsComposite(work / L"out.bmp", fits, MaskOf(DistDir(), kMedium), Picture(L"insert.bmp")));
}

TEST(Systems, ALongNameBreaksOnlyBetweenWholeCharactersUnderUtf8) {
  if (ProgramCodePage() != CP_UTF8) GTEST_SKIP() << "names of characters that only UTF-8 holds";
  // Names made on a Mac come decomposed: e and U+0301, three bytes, two units, one character as a
  // reader sees it. An emoji family is five code points joined by U+200D. Thai and Lao write a
  // vowel after its consonant, Persian a non-joiner after a letter, Arabic its number sign before a
  // digit, Devanagari a conjunct of consonant, virama and consonant (here one with a nukta). The
  // box breaks a line by itself between kana, so the run that the program breaks every 48
  // characters starts with the backslash after them: a count of code points instead would end its
  // first line inside a character. The conjuncts come after 22 letters, which puts a virama there,
  // and leave the line room: Wine has no Devanagari font here and draws each code point as a box
  // of its own, so that a line of 48 conjuncts is wider than the screen. All the names are too long
  // in UTF-8 (the kana add bytes), and none is longer than Wine's file dialog takes.
  const fs::path root = FreshShortRoot();
  auto repeated = [](const wchar_t* character, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) text += character;
    return text;
  };
  const fs::path kana = root / L"g" / repeated(L"\u3042", 30);
  const struct {
    fs::path name;
    const wchar_t* screenshot;
  } names[] = {{kana / (L"xy" + repeated(L"e\u0301", 60)) / L"bg.bmp", L"name-too-long-accents"},
               {root / repeated(L"\U0001F468\u200D\U0001F469\u200D\U0001F467", 14) / L"bg.bmp", L"name-too-long-emoji"},
               {kana / repeated(L"\u0E01\u0E33", 60) / L"bg.bmp", L"name-too-long-thai"},
               {kana / repeated(L"\u0E81\u0EB3", 60) / L"bg.bmp", nullptr},
               {kana / repeated(L"\u06CC\u200C", 60) / L"bg.bmp", nullptr},
               {kana / repeated(L"\u0600\u0661", 60) / L"bg.bmp", nullptr},
               {kana / (std::wstring(22, L'x') + repeated(L"\u0915\u094D\u095F", 15)) /
                    repeated(L"\u0915\u094D\u095F", 15) / L"bg.bmp",
                L"name-too-long-conjuncts"}};
  const fs::path work = FreshWorkDir(L"whole-characters");
  Tessaly t = Tessaly::Start(work);
  for (const auto& [name, screenshot] : names) {
    SCOPED_TRACE(Utf8(name.wstring()));
    PutPicture(name, L"background.bmp");
    t.Load(kLoadBackground, name);
    MessageBoxInfo naming = t.WaitMessage();
    if (screenshot) Screenshot(naming.window, screenshot);
    ExpectNamingMessageAndOk(naming, name.wstring(), kNameTooLongAfterName, kFileNameCaption);
  }
}

TEST(Systems, ANameWithHalfASurrogatePairPointsToTheMarkItShowsUnderUtf8) {
  if (ProgramCodePage() != CP_UTF8) GTEST_SKIP() << "the mark that UTF-8 shows";
  // UTF-8 has a code for every character but half of a surrogate pair, which it gives as U+FFFD:
  // that is the mark the user sees in the name, and the one the message tells them to look for.
  const fs::path dir = FreshShortRoot();  // a name short enough for one line
  Tessaly t = Tessaly::Start(FreshWorkDir(L"lone-surrogate"));
  t.Load(kLoadBackground, dir / (std::wstring(L"a") + L'\xD800' + L"b.bmp"));
  MessageBoxInfo naming = t.WaitMessage();
  Screenshot(naming.window, L"name-unrepresentable-utf8");
  ExpectMessageAndOk(naming,
                     ((dir / L"a\uFFFDb.bmp").wstring() +
                      L" にはテサリーで扱えない文字（「\uFFFD」で示された文字）が含まれているため、ファイル名として使えません。"
                      L"その文字はフォルダー名にあることもあります。ファイル名とフォルダー名を、その文字を含まない名前にしてください。")
                         .c_str(),
                     kFileNameCaption);
}
