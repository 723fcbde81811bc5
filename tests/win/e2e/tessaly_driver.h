#pragma once
// tessaly.exe as its user sees it: the main dialog, its menu commands, its file dialogs and
// messages, and the composite it should write, computed from the pictures themselves by the
// literal reading of the blend that the native tests hold composePictures to.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/resource.h"
#include "winbench.h"

namespace e2e {

namespace fs = std::filesystem;

// Ids of the main dialog's controls and menu commands, as the program declares them.
inline constexpr int kCreate = IDC_CREATE;
inline constexpr int kLarge = IDC_SIZE_LARGE, kMedium = IDC_SIZE_MEDIUM, kSmall = IDC_SIZE_SMALL;
inline constexpr int kLoadBackground = ID_LOAD_BACKGROUND, kLoadInsert = ID_LOAD_INSERT;
inline constexpr int kHelp = ID_HELP, kExitCommand = ID_APP_EXIT;
inline constexpr wchar_t kMainCaption[] = L"テサリー Ver1.0";
inline constexpr wchar_t kAboutCaption[] = L"tessalyのﾊﾞｰｼﾞｮﾝ情報";
inline constexpr wchar_t kAppTitle[] = L"tessaly";  // caption of the file-error report

// The validation messages and their captions.
inline constexpr wchar_t kNoBackground[] = L"背景の画像が読み込まれていません";
inline constexpr wchar_t kNoInsert[] = L"挿入する画像が読み込まれていません";
inline constexpr wchar_t kWrongDepth[] = L"画像の画質は２４ビットでなければなりません";
inline constexpr wchar_t kWrongSize[] = L"画像のサイズはピクセルで６３０×６３０でなければなりません";
inline constexpr wchar_t kErrorCaption[] = L"エラー";
inline constexpr wchar_t kFormatCaption[] = L"フォーマットエラー";
inline constexpr wchar_t kSizeCaption[] = L"サイズエラー";

// The message of a program folder whose path the program cannot use for its masks (the help is
// found by the folder's UTF-16 name, and shows no message of its own).
inline constexpr wchar_t kProgramFolderUnusable[] =
    L"テサリーのあるフォルダーの場所（パス）が長すぎるか、テサリーで扱えない文字がフォルダー名に含まれているため、"
    L"マスクのファイルを読み込めません。テサリーのフォルダーを、ドライブのすぐ下などの短い場所に移してください。";
inline constexpr wchar_t kFolderCaption[] = L"フォルダーエラー";

// The messages that name a file: the file's name, then the text.
inline constexpr wchar_t kNameTooLongAfterName[] =
    L" は長すぎるため、ファイル名として使えません。ドライブ名とフォルダー名も含めて２５９バイト以内（日本語の文字は１文字で２～３バイト）にしてください。";
inline constexpr wchar_t kNameUnrepresentableAfterName[] =
    L" にはテサリーで扱えない文字（「?」で示された文字）が含まれているため、ファイル名として使えません。その文字はフォルダー名にあることもあります。"
    L"ファイル名とフォルダー名を、その文字を含まない名前にしてください。";
inline constexpr wchar_t kFileNameCaption[] = L"ファイル名エラー";
inline constexpr wchar_t kPictureChangedAfterName[] =
    L" は読み込んだ後に変更され、６３０×６３０ピクセル、２４ビットの画像ではなくなりました。画像を直してから、もう一度「作成」を押してください。";
inline constexpr wchar_t kPictureChangedCaption[] = L"画像エラー";

inline constexpr std::uintmax_t kPictureFileSize = 1192014;

// A picture made by ImageMagick for the tests: background.bmp, insert.bmp, insert2.bmp
// (630 x 630, 24 bits), depth32.bmp, depth8.bmp, size629.bmp.
fs::path Picture(const wchar_t* name);

// A folder of the suite's own on the Wine prefix's own drive, C:\ and the name of the suite's work
// folder (the ctest test's name, e.g. C:\e2e_names_win64), emptied first: a short root for paths
// whose length in bytes the test sets. (The work folders lie deep in the build tree, on drive Z:.)
fs::path FreshShortRoot();

// A path of exactly `bytes` bytes in code page 932: root, then folders of 'a' (at most 200 each),
// then a file name of 'a's ending in ".bmp".
fs::path AsciiPathOfLength(const fs::path& root, std::size_t bytes);

// A copy of picture at path, its folders made.
void PutPicture(const fs::path& path, const wchar_t* picture);

// The mask file of a size button, in folder.
fs::path MaskOf(const fs::path& folder, int sizeButton);

// The composite that the program must write: the literal reading of the blend on these files.
std::vector<std::uint8_t> ExpectedComposite(const fs::path& background, const fs::path& mask, const fs::path& insert);

// The file holds exactly want (a short message when it does not, never a megabyte of bytes).
::testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& want, const fs::path& file);
// The file holds the composite of these three files (ExpectedComposite), exactly.
::testing::AssertionResult IsComposite(const fs::path& file, const fs::path& background, const fs::path& mask,
                                       const fs::path& insert);

// One running tessaly.exe and its main dialog.
class Tessaly {
public:
  // Starts exeDir\exeName with cwd as its current directory and waits for the main dialog.
  static Tessaly Start(const fs::path& cwd, const fs::path& exeDir = winbench::DistDir(),
                       const wchar_t* exeName = L"tessaly.exe");
  // The same, then background and insert loaded by their commands (the test pictures
  // background.bmp and insert.bmp unless others are given).
  static Tessaly StartLoaded(const fs::path& cwd, const fs::path& exeDir = winbench::DistDir(),
                             const fs::path& background = Picture(L"background.bmp"),
                             const fs::path& insert = Picture(L"insert.bmp"));

  winbench::Process process;
  HWND dialog = nullptr;

  DWORD Pid() const { return process.Id(); }

  // A menu command through its access key on the menu bar: F10 for the menu bar, then M, G, H or
  // X, each key pressed and released on its own. (Not Alt+M: a program that reads the display's
  // news of an earlier focus change while keys are on their way takes the display's word that no
  // key is down, and lets go of any key the input holds, so a held Alt is gone before the M
  // comes. A key let go early is still a key pressed.)
  void Menu(int command);
  // A real click on a size button or on "作成".
  void Click(int control);

  // The open dialog of a load command (kLoadBackground, kLoadInsert).
  HWND OpenLoadDialog(int command);
  // A load command with path typed into its dialog; returns once the dialog has gone and the
  // command has run (a message it showed is then up).
  void Load(int command, const fs::path& path);
  // "作成" pressed; returns the save dialog.
  HWND OpenSaveDialog();
  // "作成" with out typed into the save dialog; returns once the command has run.
  void Compose(const fs::path& out);
  // The same for an out that exists, the dialog's question whether to replace it answered yes.
  void ComposeOver(const fs::path& out);

  // A message box owned by the main dialog.
  winbench::MessageBoxInfo WaitMessage();
  // The standard report of a file error (owned by whichever window the framework chooses).
  winbench::MessageBoxInfo WaitReport();
  // Visible windows of the process besides the main dialog.
  std::vector<HWND> OtherWindows() const;
};

// Expects nothing but the main dialog to show, enabled, once its thread has handled what came
// before (a command has run and any message or dialog it showed has been answered).
void ExpectNothingShown(const Tessaly& t);

// The About box of t, once it has painted.
HWND WaitAbout(const Tessaly& t);

// Opens the About box through the system menu, by keyboard as a person would: F10, Left and Down
// to open the system menu, each key on its own (see Menu), then the menu's last item, which is
// the program's (Wine's own About item shares its access key). Saves a screenshot of the open
// menu as menuScreenshot. Gives the About box once it has painted.
HWND OpenAboutBySystemMenu(const Tessaly& t, const wchar_t* menuScreenshot);

// Expects a help viewer started by the program since the processes in before: a new hh.exe that
// descends from t's process (the shell may start it through a helper of its own), whose command
// line names chm by its whole path, with a visible window; then ends that viewer. Where the whole
// path is too long for the shell, the file's short name is the one allowed instead.
enum class HelpPath { whole, wholeOrShortName };
void ExpectHelpViewerOn(const Tessaly& t, const std::vector<DWORD>& before, const fs::path& chm,
                        HelpPath named = HelpPath::whole);

// The static controls of a dialog, in window order: the texts of those that show text, and how
// many show an icon.
struct Statics {
  std::vector<std::wstring> texts;
  int icons = 0;
};
Statics StaticsOf(HWND dialog);

// Expects the main dialog's caption and its controls' texts as a user reads them, in whatever
// code page the system has: 作成, 大, 中, 小, with 中 checked alone, as the dialog opens.
void ExpectMainDialogAsItOpens(const Tessaly& t);

// Expects a file error's report: stop icon, the program's title, the file's name in the text (and,
// where afterName is given, the whole name followed by exactly afterName, as ExpectWholeName
// below), an OK button; presses OK and expects the program to answer with nothing else shown.
void ExpectReportNaming(Tessaly& t, const fs::path& file, const wchar_t* screenshot = nullptr,
                        const wchar_t* afterName = nullptr);

// Expects a plain message: text, caption, an OK button and no icon; then presses OK.
void ExpectMessageAndOk(const winbench::MessageBoxInfo& box, const wchar_t* text, const wchar_t* caption);
// The text of a box that names a file: the whole name, then afterName. The program may break a
// long name into lines, so line breaks do not count, but none may fall inside a character as a
// reader sees it; no character may be lost on the way (none shown as U+FFFD), and the box must
// lie within the work area.
void ExpectWholeName(const winbench::MessageBoxInfo& box, const std::wstring& name, const wchar_t* afterName);
// A message that names a file: its whole name as above, then as a plain message.
void ExpectNamingMessageAndOk(const winbench::MessageBoxInfo& box, const std::wstring& name, const wchar_t* afterName,
                              const wchar_t* caption);

}  // namespace e2e
