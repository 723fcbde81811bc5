#pragma once
// The main dialog of tessaly. It owns all working state of a run: where the data files lie, the
// output header block, the two chosen pictures and the mask size.
#include <string>

#include "compositor/picture_format.h"
#include "framework/framework.h"

struct MessageText;  // app/texts.h, generated from app/texts.txt

class CComposerDlg : public CDialog {
public:
  CComposerDlg();
  ~CComposerDlg() override = default;

protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

// Message handlers: the window
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

// Message handlers: the commands
  void OnCompose();
  void OnLoadBackground();
  void OnLoadInsert();
  void OnCloseCommand();
  void OnHelpCommand();

private:
  // Asks for a picture and checks its header. On acceptance the slot takes the chosen path and
  // is marked loaded; a refused or failed pick leaves the slot as it was.
  void LoadPicture(std::string& slotPath, BYTE& slotLoaded);
  // Tells the user that the name confirmed in the dialog cannot be used, naming it as far as it
  // can be shown; the command then ends as for a refused pick.
  void ReportUnusableName(const CFileDialog& dialog);
  // A plain message whose text names the file where "%1" stands.
  void MessageBoxNaming(const MessageText& message, const std::string& fileName);
  // The mask file of a size choice, or an empty path for no choice.
  const char* MaskPathFor(int nSize) const;
  // The output would be one of the program's own files: a mask or the help file beside it.
  bool IsProgramFile(const std::string& outputPath) const;
  // The data file locations, from the executable's own directory.
  void LocateDataFiles();

  int m_nSize;                             // size choice: 0 大, 1 中, 2 小, -1 none checked
  HICON m_hIcon;                           // program icon, resource 128
  char m_szBaseDir[MAX_PATH] = "";         // drive and directory of the executable, with '\'
  char m_szMaskLarge[MAX_PATH] = "";       // m_szBaseDir + the large mask's name (tessaly.names)
  char m_szMaskMedium[MAX_PATH] = "";      // m_szBaseDir + the medium mask's name
  char m_szMaskSmall[MAX_PATH] = "";       // m_szBaseDir + the small mask's name
  std::wstring m_strProgramFolder;         // the executable's folder, with its separator, in UTF-16
  std::wstring m_strHelpPath;              // m_strProgramFolder + the help file's name
  tessaly::PictureHeader m_abHeader{};     // written at the start of every output
  BYTE m_bBackLoaded = 0;                  // a background picture has been accepted
  BYTE m_bInsertLoaded = 0;                // an insert picture has been accepted
  std::string m_strBackPath;               // full path of the background picture
  std::string m_strInsertPath;             // full path of the insert picture
};
