#pragma once
// A file of the disk, opened by name and read through its handle (the program writes only through
// its save, framework/file_replace.h); every failure is raised as a CFileException. Only disk files open: a name that can be no file (IsNoFileName) is refused
// before anything is opened, and a handle that turns out to be no disk file (a pipe, a device
// reached another way) is closed at once; both raise cause notAFile.
#include <windows.h>

#include <string>

#include "files/file_error.h"

// A file error as the framework raises it: the shared FileError, with the constructors
// that map the operating system's error codes to causes.
class CFileException : public tessaly::FileError {
public:
  CFileException(tessaly::FileErrorCause cause, LONG lOsError, std::string fileName)
      : FileError(cause, lOsError, std::move(fileName)) {}

  static tessaly::FileErrorCause OsErrorToCause(DWORD lOsError);
  [[noreturn]] static void ThrowOsError(DWORD lOsError, const std::string& fileName = std::string());
};

class CFile {
public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    shareExclusive = 0x0010,
  };

  // The path names a device of the system rather than a file, as Windows reads its last part: up
  // to the first dot or colon, spaces before that ignored, CON, PRN, AUX, NUL, COM1-COM9,
  // LPT1-LPT9 (the superscript digits 1, 2 and 3 counted as digits), CONIN$ or CONOUT$ (C:\x\COM1,
  // CON.bmp, COM1:, lpt1 .bmp). COM0, LPT0 and CLOCK$ are no devices.
  static bool IsDeviceName(const char* lpszFileName);
  // The path can name no file of a disk: a device name, the device namespace (\\.\, \??\,
  // \\?\GLOBALROOT) or a stream of a file (a colon in its last part). Refused before any open.
  static bool IsNoFileName(const char* lpszFileName);

  CFile() = default;
  // Opens a file that exists (a new file is made only by a save: file_replace.h); a failure raises
  // a CFileException naming the path as given.
  CFile(const char* lpszFileName, UINT nOpenFlags);
  // Closes the file if it is still open, swallowing any error; never deletes it.
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

// Operations
  // Returns FALSE and fills *pError (if given) instead of raising. A sharing violation is tried
  // again within the save's limit for its rename (CFileSave::kTries, kPauseMs).
  BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // Bytes delivered; fewer at end of file. A failure raises without a file name.
  UINT Read(void* lpBuf, UINT nCount);
  // The file's length in bytes; the position stays where it is. A failure raises without a
  // file name.
  ULONGLONG GetLength() const;
  // A failure raises without a file name; closing a closed file does nothing.
  void Close();
  // Closes without raising.
  void Abort();

// Attributes
  bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
};
