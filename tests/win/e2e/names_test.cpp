// Names that the program cannot keep as its narrow paths (longer than 260 bytes in code page 932,
// or with characters it lacks), on real folders and files under the prefix's drive C:: the
// executable's own path, and names confirmed in the open and save dialogs.
#include <gtest/gtest.h>

#include "tessaly_driver.h"

using namespace e2e;
using namespace winbench;

namespace {

const std::wstring kSo36(36, L'ソ');
const std::wstring kSo80(80, L'ソ');

// The length of path in code page 932, in bytes.
std::size_t Cp932Bytes(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return std::size_t(::WideCharToMultiByte(932, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr));
}

// A path of exactly bytes bytes in code page 932 in a folder of 80 ソ under root: a folder of ソ,
// then a name of one or two 'b's ending in ".bmp".
fs::path JapanesePathOfLength(const fs::path& root, std::size_t bytes) {
  const std::size_t left = bytes - Cp932Bytes(root / kSo80) - 2 - 5;  // two backslashes, "b.bmp"
  const std::wstring name = left % 2 ? L"bb.bmp" : L"b.bmp";
  return root / kSo80 / std::wstring(left / 2, L'ソ') / name;
}

// The message about a confirmed name that cannot be used, naming the whole of it.
void ExpectNameMessage(Tessaly& t, const std::wstring& shownName, const wchar_t* afterName, const wchar_t* screenshot) {
  MessageBoxInfo box = t.WaitMessage();
  if (screenshot) Screenshot(box.window, screenshot);
  ExpectNamingMessageAndOk(box, shownName, afterName, kFileNameCaption);
  ExpectNothingShown(t);
}

TEST(Names, ExecutableInAFolderItCannotNameAsksToMoveTheFolder) {
  // The suite's short root and four folders of 36 ソ: the executable's path takes more than 300
  // bytes in code page 932 (fewer than 200 UTF-16 units, so it starts). Cut at 259 bytes it would
  // end inside the fourth folder, and the masks would be looked for in the third: the mask there
  // is one the program must not read. A Hangul folder name has no form in code page 932 at all.
  const fs::path root = FreshShortRoot();
  const fs::path third = root / kSo36 / kSo36 / kSo36;
  ASSERT_LT(Cp932Bytes(third), 259u);
  ASSERT_GT(Cp932Bytes(third / kSo36), 259u);
  fs::create_directories(third);
  fs::copy_file(DistDir() / L"m130.dat", third / L"m150.dat");
  struct Folder {
    const char* label;
    fs::path program;
    const wchar_t* screenshot;
    bool viewerShowsIt;  // Wine's viewer opens no file whose path lies outside the code page
  };
  const Folder folders[] = {
      {"four folders of 36 ソ", third / kSo36, L"program-folder-too-deep", true},
      {"Hangul folder", root / L"한글", nullptr, false},
  };
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.label);
    CopyDist(f.program);
    const fs::path work = FreshWorkDir(L"unusable-program-folder");
    Tessaly t = Tessaly::StartLoaded(work, f.program);
    ExpectNothingShown(t);

    // "作成" needs the masks' narrow path: it says to move the folder, and nothing is written.
    t.Compose(work / L"out.bmp");
    MessageBoxInfo box = t.WaitMessage();
    if (f.screenshot) Screenshot(box.window, f.screenshot);
    ExpectMessageAndOk(box, kProgramFolderUnusable, kFolderCaption);
    ExpectNothingShown(t);
    EXPECT_FALSE(fs::exists(work / L"out.bmp"));

    // The help is found by the folder's UTF-16 name: it opens from there all the same.
    if (!f.viewerShowsIt) continue;
    const auto before = ProcessesNamed(L"hh.exe");
    t.Menu(kHelp);
    ExpectHelpViewerOn(t, before, f.program / L"テサリー.chm");
    ExpectNothingShown(t);
  }
}

TEST(Names, MaskPathOfExactly260BytesIsNotUsedEvenWhereTheProgramsPathFits) {
  // A program renamed t.exe in a folder of 252 bytes with its backslash: its own path takes 257
  // bytes and fits, the medium mask's would take 260, one more than a path can hold.
  const fs::path root = FreshShortRoot();
  const std::size_t folderBytes = 252 - 1 - root.wstring().size() - 1;  // root, backslash, folder, backslash
  const fs::path program = root / std::wstring(folderBytes, L'p');
  ASSERT_EQ((program.wstring() + L"\\m150.dat").size(), 260u);
  CopyDist(program);
  fs::rename(program / L"tessaly.exe", program / L"t.exe");
  const fs::path work = FreshWorkDir(L"mask-path-260");
  Tessaly t = Tessaly::Start(work, program, L"t.exe");
  t.Load(kLoadBackground, Picture(L"background.bmp"));
  t.Load(kLoadInsert, Picture(L"insert.bmp"));
  t.Compose(work / L"out.bmp");
  ExpectMessageAndOk(t.WaitMessage(), kProgramFolderUnusable, kFolderCaption);
  ExpectNothingShown(t);
  EXPECT_FALSE(fs::exists(work / L"out.bmp"));
  // The large mask's path is as long; the small one's too: each size says the same.
  t.Click(kSmall);
  t.Compose(work / L"out.bmp");
  ExpectMessageAndOk(t.WaitMessage(), kProgramFolderUnusable, kFolderCaption);
}

TEST(Names, UnusableNameInTheOpenDialogIsToldAndTheEarlierPictureKept) {
  const fs::path root = FreshShortRoot();
  struct Pick {
    const char* label;
    fs::path path;          // a real file, a copy of a good picture
    std::wstring shown;     // its name in the message
    const wchar_t* afterName;
    const wchar_t* screenshot;
  };
  const fs::path ascii260 = AsciiPathOfLength(root, 260), ascii261 = AsciiPathOfLength(root / L"b", 261);
  const fs::path japanese260 = JapanesePathOfLength(root, 260);
  const fs::path japanese335 = root / kSo80 / kSo80 / L"bg.bmp";  // more than 330 bytes
  const fs::path hangul = root / L"한글" / L"bg.bmp";
  // Half-width kana and their voiced and semi-voiced sound marks, one byte each, one character a
  // pair: the run of 48 starts with the backslash after the ソ, which the box breaks by itself, so
  // a count of code points would end the first line between a kana and its mark.
  std::wstring halfWidth;
  for (int i = 0; i < 30; ++i) halfWidth += L"ｶﾞﾊﾟ";
  const fs::path halfWidthKana = root / kSo80 / halfWidth / L"bg.bmp";
  const Pick picks[] = {
      {"ASCII, 260 bytes", ascii260, ascii260.wstring(), kNameTooLongAfterName, L"name-too-long"},
      {"ASCII, 261 bytes", ascii261, ascii261.wstring(), kNameTooLongAfterName, nullptr},
      {"code page 932, 260 bytes", japanese260, japanese260.wstring(), kNameTooLongAfterName, nullptr},
      {"two folders of 80 ソ", japanese335, japanese335.wstring(), kNameTooLongAfterName, L"name-too-long-japanese"},
      {"Hangul folder", hangul, root.wstring() + L"\\??\\bg.bmp", kNameUnrepresentableAfterName, L"name-unrepresentable"},
      {"half-width kana with their sound marks", halfWidthKana, halfWidthKana.wstring(), kNameTooLongAfterName,
       L"name-too-long-half-width"},
  };
  ASSERT_EQ(Cp932Bytes(japanese260), 260u);
  ASSERT_GT(Cp932Bytes(japanese335), 330u);
  for (const Pick& p : picks) PutPicture(p.path, L"insert2.bmp");

  const fs::path work = FreshWorkDir(L"open-names");
  Tessaly t = Tessaly::StartLoaded(work);
  bool background = true;
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.label);
    t.Load(background ? kLoadBackground : kLoadInsert, p.path);
    ExpectNameMessage(t, p.shown, p.afterName, p.screenshot);
    background = !background;
  }
  // Each slot still holds the picture chosen first.
  t.Compose(work / L"out.bmp");
  EXPECT_TRUE(IsComposite(work / L"out.bmp",
                          Picture(L"background.bmp"), MaskOf(DistDir(), kMedium), Picture(L"insert.bmp")));

  // One byte less fits: 259 bytes of ASCII, and 259 bytes of code page 932.
  const fs::path ascii259 = AsciiPathOfLength(root / L"c", 259);
  const fs::path japanese259 = JapanesePathOfLength(root / L"c", 259);
  ASSERT_EQ(Cp932Bytes(japanese259), 259u);
  PutPicture(ascii259, L"insert2.bmp");
  PutPicture(japanese259, L"background.bmp");
  t.Load(kLoadBackground, ascii259);
  t.Load(kLoadInsert, japanese259);
  ExpectNothingShown(t);
  t.Compose(work / L"fits.bmp");
  EXPECT_TRUE(IsComposite(work / L"fits.bmp", ascii259, MaskOf(DistDir(), kMedium), japanese259));
}

TEST(Names, UnusableNameInTheSaveDialogIsToldAndNothingWritten) {
  const fs::path root = FreshShortRoot();
  const fs::path ascii260 = AsciiPathOfLength(root, 260);
  fs::create_directories(ascii260.parent_path());
  const fs::path emoji = root / L"out\U0001F600.bmp";
  struct Save {
    const char* label;
    fs::path path;
    std::wstring shown;
    const wchar_t* afterName;
    const wchar_t* screenshot;
  };
  const Save saves[] = {
      {"ASCII, 260 bytes", ascii260, ascii260.wstring(), kNameTooLongAfterName, nullptr},
      {"emoji", emoji, root.wstring() + L"\\out??.bmp", kNameUnrepresentableAfterName, L"name-unrepresentable-save"},
  };

  Tessaly t = Tessaly::StartLoaded(FreshWorkDir(L"save-names"));
  for (const Save& s : saves) {
    SCOPED_TRACE(s.label);
    t.Compose(s.path);
    ExpectNameMessage(t, s.shown, s.afterName, s.screenshot);
    EXPECT_FALSE(fs::exists(s.path));
  }
  EXPECT_TRUE(fs::is_empty(ascii260.parent_path()));
}

}  // namespace
