#include "app/composer_dlg.h"

#include <cstdlib>
#include <cstring>

#include "app/about_box.h"
#include "app/data_files.h"  // generated from tessaly.names
#include "app/resource.h"
#include "app/texts.h"  // generated from app/texts.txt
#include "compositor/compose.h"
#include "framework/cfile_layer.h"
#include "framework/file_replace.h"

namespace {

const char kPictureFilter[] = "BMP File 1|*.bmp";
const char kOutputFilter[] = "BMP File|*.bmp";
const DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// dest = its own text followed by name; emptied instead where the whole would not fit, so that
// a cut path is never used.
void AppendFileName(char (&dest)[MAX_PATH], const char* name) {
  const size_t have = std::strlen(dest);
  if (have == 0 || have + std::strlen(name) >= MAX_PATH) {
    dest[0] = '\0';
    return;
  }
  std::strcat(dest, name);
}

}  // namespace

BEGIN_MESSAGE_MAP(CComposerDlg, CDialog)
  ON_WM_SYSCOMMAND()                                // void OnSysCommand(UINT, LPARAM)
  ON_WM_PAINT()                                     // void OnPaint()
  ON_WM_QUERYDRAGICON()                             // HCURSOR OnQueryDragIcon()
  ON_COMMAND(IDC_CREATE, OnCompose)                 // void OnCompose()
  ON_COMMAND(ID_LOAD_BACKGROUND, OnLoadBackground)  // void OnLoadBackground()
  ON_COMMAND(ID_LOAD_INSERT, OnLoadInsert)          // void OnLoadInsert()
  ON_COMMAND(ID_APP_EXIT, OnCloseCommand)           // void OnCloseCommand()
  ON_WM_CLOSE()                                     // void OnClose(): ends the dialog as cancelled
  ON_COMMAND(ID_HELP, OnHelpCommand)                // void OnHelpCommand()
END_MESSAGE_MAP()

CComposerDlg::CComposerDlg()
    : CDialog(IDD_COMPOSER),
      m_nSize(-1),
      m_hIcon(::LoadIconA(AfxGetApp()->m_hInstance, MAKEINTRESOURCEA(IDI_APP))) {}

void CComposerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_SIZE_LARGE, m_nSize);
}

BOOL CComposerDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The About item goes at the end of the system menu, after a separator. Its text is read from
  // the string table as the UTF-16 it is kept in there.
  if (HMENU systemMenu = GetSystemMenu(FALSE)) {
    wchar_t aboutText[256] = L"";
    ::LoadStringW(AfxGetApp()->m_hInstance, IDS_ABOUT, aboutText, sizeof aboutText / sizeof aboutText[0]);
    if (aboutText[0] != L'\0') {
      ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUT, aboutText);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  LocateDataFiles();
  m_abHeader = tessaly::buildOutputHeader();

  m_nSize = 1;  // 中
  m_bBackLoaded = 0;
  m_bInsertLoaded = 0;
  UpdateData(FALSE);
  return TRUE;
}

void CComposerDlg::LocateDataFiles() {
  // The executable's full path, cut to its drive and directory. Without a usable path (none, or
  // one that does not fit MAX_PATH bytes whole) m_szBaseDir stays empty, and so do the mask paths:
  // the commands that need them say that the program's folder must move.
  const AnsiPath module = AfxGetModulePath(nullptr);
  DriveAndDirectory parts;
  if (module.fit == AnsiPathFit::fits && SplitDriveAndDirectory(module.text.c_str(), &parts)) {
    const std::string baseDir = parts.drive + parts.directory;
    std::memcpy(m_szBaseDir, baseDir.c_str(), baseDir.size() + 1);
  }

  std::memcpy(m_szMaskLarge, m_szBaseDir, MAX_PATH);
  std::memcpy(m_szMaskMedium, m_szBaseDir, MAX_PATH);
  std::memcpy(m_szMaskSmall, m_szBaseDir, MAX_PATH);
  AppendFileName(m_szMaskLarge, kMaskLargeName);
  AppendFileName(m_szMaskMedium, kMaskMediumName);
  AppendFileName(m_szMaskSmall, kMaskSmallName);

  // The help file is only handed to the shell, so its path need not be one of the program's
  // narrow ones: in UTF-16, from the executable's own folder, it is whole on every code page and
  // from every folder the program starts from.
  const std::wstring moduleW = AfxGetModulePathW(nullptr);
  const size_t folderEnd = moduleW.find_last_of(L"\\/");
  if (folderEnd == std::wstring::npos) return;  // no folder: no help path, and no file is the program's
  m_strProgramFolder = moduleW.substr(0, folderEnd + 1);
  m_strHelpPath = m_strProgramFolder + kHelpFileName;
}

void CComposerDlg::OnLoadBackground() { LoadPicture(m_strBackPath, m_bBackLoaded); }

void CComposerDlg::OnLoadInsert() { LoadPicture(m_strInsertPath, m_bInsertLoaded); }

void CComposerDlg::LoadPicture(std::string& slotPath, BYTE& slotLoaded) {
  // The hourglass is raised here and never lowered, on every path out of this command: the
  // window's own cursor comes back at the next mouse move, when WM_SETCURSOR sets the class
  // cursor again.
  BeginWaitCursor();

  CFileDialog dialog(TRUE, "bmp", nullptr, kFileDialogFlags, kPictureFilter, this);
  const INT_PTR result = dialog.DoModal();
  if (result == CFileDialog::idUnusableName) ReportUnusableName(dialog);
  if (result != IDOK) return;
  const std::string chosenPath = dialog.GetPathName();

  // A file too short to hold its depth is refused for its depth.
  tessaly::PictureHeader header{};
  CFile file(chosenPath.c_str(), CFile::modeRead | CFile::shareExclusive);
  const UINT delivered = file.Read(header.data(), static_cast<UINT>(header.size()));
  file.Close();

  switch (tessaly::checkPictureHeader(header, delivered)) {
    case tessaly::HeaderVerdict::WrongDepth:
      MessageBox(kWrongDepth.text, kWrongDepth.caption, MB_OK);
      return;
    case tessaly::HeaderVerdict::WrongSize:
      MessageBox(kWrongSize.text, kWrongSize.caption, MB_OK);
      return;
    case tessaly::HeaderVerdict::Accepted:
      break;
  }

  slotPath = chosenPath;
  slotLoaded = 1;
  RestoreWaitCursor();  // the hourglass again after the dialog, still never lowered
}

const char* CComposerDlg::MaskPathFor(int nSize) const {
  switch (nSize) {
    case 0: return m_szMaskLarge;
    case 1: return m_szMaskMedium;
    case 2: return m_szMaskSmall;
    default: return "";  // no size checked: opening the mask fails
  }
}

void CComposerDlg::OnCompose() {
  if (!m_bBackLoaded) {
    MessageBox(kNoBackground.text, kNoBackground.caption, MB_OK);
    return;
  }
  if (!m_bInsertLoaded) {
    MessageBox(kNoInsert.text, kNoInsert.caption, MB_OK);
    return;
  }

  CFileDialog dialog(FALSE, "bmp", nullptr, kFileDialogFlags, kOutputFilter, this);
  const INT_PTR result = dialog.DoModal();
  if (result == CFileDialog::idUnusableName) ReportUnusableName(dialog);
  if (result != IDOK) return;
  const std::string outputPath = dialog.GetPathName();
  // A composite under a mask's name would be taken for that mask by every later run.
  if (IsProgramFile(outputPath)) {
    MessageBoxNaming(kProgramFileAsOutput, outputPath);
    return;
  }

  // As in LoadPicture: the hourglass for the blend, left to the next mouse move to replace.
  BeginWaitCursor();
  UpdateData(TRUE);  // the size checked now, whatever was checked when the pictures were chosen

  // A checked size whose mask has no path: the program's folder is too deep, or its name has
  // characters the program cannot keep. (With no size checked the mask's open fails instead.)
  if (m_nSize >= 0 && MaskPathFor(m_nSize)[0] == '\0') {
    MessageBox(kProgramFolderUnusable.text, kProgramFolderUnusable.caption, MB_OK);
    return;
  }

  tessaly::ComposeJob job;
  job.backgroundPath = m_strBackPath;
  job.maskPath = MaskPathFor(m_nSize);
  job.insertPath = m_strInsertPath;
  job.outputPath = outputPath;
  job.header = m_abHeader;
  CFileLayer files;
  try {
    tessaly::composePictures(job, files);
  } catch (const tessaly::PictureRefused& refused) {
    // The slot keeps its path: once the file is put right, "作成" works again.
    MessageBoxNaming(kPictureChanged, refused.fileName());
    return;
  }

  RestoreWaitCursor();
}

bool CComposerDlg::IsProgramFile(const std::string& outputPath) const {
  // By the program's folder in UTF-16, which is there even where the masks have no narrow path.
  if (m_strProgramFolder.empty()) return false;
  const std::wstring output = AfxWideText(outputPath, CP_ACP);
  for (const char* mask : {kMaskLargeName, kMaskMediumName, kMaskSmallName})
    if (AfxIsSameFile(output, m_strProgramFolder + AfxWideText(mask, CP_ACP))) return true;
  return AfxIsSameFile(output, m_strHelpPath);
}

void CComposerDlg::ReportUnusableName(const CFileDialog& dialog) {
  if (dialog.GetNameFit() == AnsiPathFit::unrepresentable)
    MessageBoxNaming(kNameUnrepresentable, dialog.GetPathName());
  else
    MessageBoxNaming(kNameTooLong, dialog.GetPathName());
}

void CComposerDlg::MessageBoxNaming(const MessageText& message, const std::string& fileName) {
  // %2: the mark that the name shows in place of a character the code page lacks.
  MessageBox(AfxNamingText(message.text, fileName, CP_ACP, AfxUnrepresentableMark()), AfxWideText(message.caption),
             MB_OK);
}

void CComposerDlg::OnHelpCommand() {
  // The help shows nothing of its own, whatever happens: a missing help file or viewer, or no
  // name for the program's folder at all. (The help is found by the folder's UTF-16 name, so a
  // folder too deep or with characters outside the code page, which leaves the masks without a
  // path, still opens it.)
  if (!m_strHelpPath.empty()) AfxShellOpen(m_strHelpPath);
}

void CComposerDlg::OnCloseCommand() {
  // Ends the process here and now, with the run time's clean-up; the dialog is not ended first.
  std::exit(0);
}

void CComposerDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // The system keeps the low four bits of a system command for itself.
  if ((nID & 0xFFF0) == IDM_ABOUT) {
    CAboutBox about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CComposerDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  // Minimised: the program icon, centred in the client area.
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  const int cxIcon = ::GetSystemMetrics(SM_CXICON);
  const int cyIcon = ::GetSystemMetrics(SM_CYICON);
  RECT rect;
  GetClientRect(&rect);
  const int x = (rect.right - rect.left - cxIcon + 1) / 2;
  const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CComposerDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }
