#pragma once
// The save: new bytes put under the name of an output, so that the name holds the whole old file
// or the whole new one at every instant, whatever happens to the program.
//
// A caller makes a CFileSave with Begin(), may Reserve() the whole length, Write()s, and ends
// with Commit(); a failure anywhere raises a CFileException and the object's destructor cleans up.
//
// One condition (Begin) chooses between two ways of writing:
//  - beside: into a new file of the output's folder, ~tessaly-XXXXXXXX.tmp, created with
//    CREATE_NEW so that it never replaces a file that is there. Commit flushes and closes it,
//    gives it the old file's attributes (hidden, system, archive, not indexed), creation time and,
//    where the system lets the program read and set it, security (explicit entries, owner), and
//    renames it over the output in one MoveFileExW (MOVEFILE_REPLACE_EXISTING |
//    MOVEFILE_WRITE_THROUGH), which the file system does at once. Never through a backup name:
//    that is two renames, and between them the output's name is empty.
//  - in place: where the rename would break what the output is (it has more than one name, it is
//    a reparse point or symbolic link, its name resolves to another file's, or its folder refuses
//    the new file while the output itself may be written), into the output itself. Reserve()
//    first writes the file out to its new length past its old end, so that a full disk is found
//    before any old byte is overwritten; Commit sets the end, flushes and closes.
//
// End states, each what the report says:
//  1. Commit returned: the new content under the output's name, nothing beside it.
//  2. A failure raised before the rename (or, in place, before the first old byte was written):
//     the output as it was, nothing beside it. The report tells the cause and names the output;
//     where the new file was already whole it adds that the old file is kept (outputKept()).
//  3. As 2, but the new file beside the output could not be deleted: the report also names it
//     (leftover()) and says that it may be deleted.
// Nothing else is left on the disk. A program killed or a machine stopped during the save leaves
// the output whole, old or new, and may leave the new file beside it under its ~tessaly- name
// (the help says so). Written in place, a device that fails after the first old byte is written
// (a stick pulled out) leaves the output damaged; the report names the output.
//
// A sharing violation or access denied at the rename or at the delete (a virus scanner or the
// search indexer opening the new file the moment it is closed) is tried again, a few times within
// about a second, before it counts.
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/file.h"

// A path the wide file functions take whatever its length: a full path of MAX_PATH units or more
// is given the extended-length prefix (\\?\, or \\?\UNC\ for a share); a shorter one, and one that
// has a \\?\ or \\.\ prefix already, is kept.
std::wstring AfxLongPathForm(const std::wstring& fullPath);

// The name of the save's new file in the folder of the full path path, for the n-th try: the
// folder, then ~tessaly-, n in eight hexadecimal digits, and .tmp.
std::wstring AfxTemporaryNameBeside(const std::wstring& path, DWORD n);

// Whether two paths reach one file: the same full path, the short names of its folders and case
// aside, or (where both exist) one file under two names. For files that must never be an output.
bool AfxIsSameFile(const std::wstring& a, const std::wstring& b);

// The system calls of the save, one member each, so that a test can make any of them fail.
class CSaveCalls {
public:
  virtual ~CSaveCalls() = default;
  // The calls themselves.
  static CSaveCalls& System();

  virtual HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
  virtual BOOL QueryInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
  // The path that the system resolved the open file's name to (GetFinalPathNameByHandleW, where
  // the system has it: Vista and later), without its \\?\ prefix; empty where it gives none.
  virtual std::wstring FinalPathOf(HANDLE file);
  virtual BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written);
  // Moves the file's end to length (SetFilePointerEx, SetEndOfFile); the position stays there.
  virtual BOOL SetLength(HANDLE file, ULONGLONG length);
  virtual BOOL SeekTo(HANDLE file, ULONGLONG position);
  virtual BOOL FlushBytes(HANDLE file);
  virtual BOOL SetCreationTime(HANDLE file, const FILETIME& created);
  virtual BOOL CloseFile(HANDLE file);
  virtual BOOL SetAttributes(const std::wstring& path, DWORD attributes);
  // The DACL's explicit entries and the owner of from given to to; FALSE where the system does not
  // let the program read or set them.
  virtual BOOL CopySecurity(const std::wstring& from, const std::wstring& to);
  virtual BOOL MoveReplacing(const std::wstring& from, const std::wstring& to);
  virtual BOOL DeleteFileAt(const std::wstring& path);
  virtual void Pause(DWORD milliseconds);
};

class CFileSave {
public:
  // Tries of a rename or delete refused for sharing or access, and the pause after each.
  static constexpr int kTries = 5;
  static constexpr DWORD kPauseMs = 200;

  explicit CFileSave(CSaveCalls& calls = CSaveCalls::System()) : m_calls(calls) {}
  // Closes what is open; where Commit did not end, deletes the new file beside the output.
  ~CFileSave();
  CFileSave(const CFileSave&) = delete;
  CFileSave& operator=(const CFileSave&) = delete;

  // Starts the save of the output at the full UTF-16 path path, which failures name by
  // reportName (the name as the user gave it). Raises where nothing could be started.
  void Begin(const std::wstring& path, const std::string& reportName);
  // Makes room for length bytes: in place, the file written out past its old end.
  void Reserve(ULONGLONG length);
  void Write(const void* data, DWORD count);
  // Flushes and closes the new bytes; Commit calls it too. A failure raises (end state 2 or 3).
  void Close();
  // Puts the new bytes under the output's name. A failure raises (end state 2 or 3).
  void Commit();
  // Closes what is open; deletes the new file beside the output, tried again where it is held,
  // and keeps its name where it stays; in place, takes back a reserve that nothing was written
  // into. Says what is left on the disk. Does nothing more after Commit, or a second time.
  tessaly::SaveRemains Abandon() noexcept;

// Attributes
  bool InPlace() const { return m_inPlace; }
  ULONGLONG Length() const { return m_written; }
  // The new file beside the output (empty in place).
  const std::wstring& TemporaryPath() const { return m_temporaryPath; }

private:
  // Cleans up (Abandon) and raises the error, naming the output, with what is left on the disk.
  [[noreturn]] void Fail(DWORD code);
  [[noreturn]] void Fail(tessaly::FileErrorCause cause, LONG code);
  // The output's name resolves to another file's name: a link the system shows as no reparse point.
  bool LeadsElsewhere(const std::wstring& path);

  CSaveCalls& m_calls;
  std::wstring m_path;        // the output's long form
  std::string m_reportName;
  std::wstring m_temporaryPath;  // the new file's long form, where it is beside the output
  HANDLE m_file = INVALID_HANDLE_VALUE;
  bool m_inPlace = false;
  bool m_existed = false;     // the output was there at Begin
  bool m_whole = false;       // the new bytes are flushed and closed
  bool m_committed = false;
  bool m_abandoned = false;
  bool m_reserved = false;    // in place: written out past its old end
  ULONGLONG m_written = 0;
  ULONGLONG m_oldLength = 0;  // in place: the output's length before the save
  BY_HANDLE_FILE_INFORMATION m_old = {};
  std::string m_leftover;     // the new file's name where it could not be deleted
  tessaly::SaveRemains m_remains;  // what Abandon left
};
