#pragma once
// The save: new bytes put under the name of an output, so that the name holds the whole old file
// or the whole new one at every instant, whatever happens to the program.
//
// A caller makes a CFileSave with Begin(), may Reserve() the whole length, Write()s, and ends
// with Commit(); a failure anywhere raises a CFileException that says what is on the disk, and
// a save that ends otherwise (another exception unwinding through the caller) is ended by
// Abandon(), which the destructor calls, and which says the same.
//
// Begin refuses an output that has the read-only attribute, whatever account the program runs
// under, and a symbolic link whose file is gone (as missing: a rename would put a plain file in
// the link's place). Then one condition (Begin) chooses between two ways of writing:
//  - beside: into a new file of the output's folder, ~tessaly-XXXXXXXX.tmp, created with
//    CREATE_NEW so that it never replaces a file that is there. A save never widens who may read
//    the file: where an output was there, the new file goes on only if it has the old one's DACL
//    (both inherit their folder's entries, as most files do); nothing is given to it, as a DACL
//    given is not always kept as given (Wine maps it onto a Unix mode: 600 comes back 770).
//    Commit flushes and closes it, gives it the old file's creation time and its attributes
//    kKeptAttributes (and marks it for backup, as every new file is), and renames it over the
//    output in one MoveFileExW (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), which the
//    file system does at once. Never through a backup name: that is two renames, and between them
//    the output's name is empty.
//  - in place: where a rename would break what the output is, into the output itself: a file
//    with more than one name; a symbolic link or mount point by its reparse tag; a name that
//    resolves to another file's (a link of the Unix side seen through Wine); a folder that takes
//    no new file while the output in it may be written; an output whose DACL is not the one a new
//    file takes (entries of its own, a protected DACL), which so keeps its rules and its owner.
//    Any other reparse point (a synced folder's cloud file, a deduplicated file) and a plain file
//    reached through a junction in its folder go beside. Reserve() first writes the file out to
//    its new length past its old end, so that a full disk is found before any old byte is
//    overwritten; Commit sets the end, flushes and closes.
//
// The states a save ends in, each what the report tells (the FileError's outputKept(),
// outputDamaged() and leftover(), from tessaly::SaveRemains):
//  1. Commit returned: the new content under the output's name, nothing beside it. No report.
//  2. Kept: the output as it was, nothing beside it; the report tells the cause (naming the output,
//     or the input whose failure ended the save) and says that the output is kept. Every failure
//     beside the output where one was there, and in place every failure before the first old
//     byte is overwritten (the reserve taken back to the old length; where it cannot be, as 4).
//  3. No output: nothing under the name, nothing beside it; the report tells the cause and names
//     the output. A failure beside the output where none was there.
//  4. May be damaged: in place, a failure after the first old byte (a device that fails, a stick
//     pulled out); the report says that the output may be damaged.
//  5. As 2 or 3, with the new file beside the output that could not be deleted (tried again, and
//     checked to be gone): the report also names it and says that it may be deleted.
// Nothing else is left on the disk. A program killed or a machine stopped during the save leaves
// the output whole, old or new, where it writes beside, and may leave the new file there under
// its ~tessaly- name (the help says so); in place, a kill during the writes may leave the output
// damaged, every name of it showing the same bytes.
//
// A sharing violation or access denied at the rename or at the delete (a virus scanner or the
// search indexer opening the new file the moment it is closed), and a sharing violation at the
// in-place open, are tried again, kTries times kPauseMs apart, before they count.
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

// Whether two paths reach one file: the same folder, as the system resolves it (short names, a
// drive reached by its Z:\ path, a junction), and the same name, case aside; or (where both
// exist) one file under two names. For files that must never be an output, there or not.
bool AfxIsSameFile(const std::wstring& a, const std::wstring& b);

// The system calls of the save, one member each, so that a test can make any of them fail.
class CSaveCalls {
public:
  virtual ~CSaveCalls() = default;
  // The calls themselves.
  static CSaveCalls& System();

  virtual HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
  virtual BOOL QueryInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
  // The path that the system resolves the file or folder at path to (GetFinalPathNameByHandleW,
  // where the system has it: Vista and later), without its \\?\ prefix; empty where it gives none.
  virtual std::wstring ResolvedPath(const std::wstring& path);
  // The folder's entry of path (FindFirstFileW): for a reparse point, dwReserved0 holds its tag,
  // on every Windows.
  virtual BOOL FindEntry(const std::wstring& path, WIN32_FIND_DATAW* found);
  virtual BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written);
  // Moves the file's end to length (SetFilePointerEx, SetEndOfFile); the position stays there.
  virtual BOOL SetLength(HANDLE file, ULONGLONG length);
  virtual BOOL SeekTo(HANDLE file, ULONGLONG position);
  virtual BOOL FlushBytes(HANDLE file);
  virtual BOOL SetCreationTime(HANDLE file, const FILETIME& created);
  virtual BOOL CloseFile(HANDLE file);
  virtual BOOL SetAttributes(const std::wstring& path, DWORD attributes);
  // Whether to has the DACL of from (GetFileSecurityW); FALSE also where either cannot be read.
  virtual BOOL SameAccessRules(const std::wstring& from, const std::wstring& to);
  virtual BOOL MoveReplacing(const std::wstring& from, const std::wstring& to);
  // TRUE only where the file is gone afterwards: Wine can answer TRUE and keep the file (a folder
  // that takes no deletes, chattr +a).
  virtual BOOL DeleteFileAt(const std::wstring& path);
  virtual void Pause(DWORD milliseconds);
};

class CFileSave {
public:
  // Tries of a call refused for sharing (or, at a rename or delete, access), and the pause after each.
  static constexpr int kTries = 5;
  static constexpr DWORD kPauseMs = 200;
  // What the new file takes of the old one's attributes. Read-only is not among them (such an
  // output is refused), nor archive: the new file is marked for backup.
  static constexpr DWORD kKeptAttributes =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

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
  // Flushes and closes the new bytes; Commit calls it too. A failure raises (state 2 to 5).
  void Close();
  // Puts the new bytes under the output's name. A failure raises (state 2 to 5).
  void Commit();
  // Ends a save that will not be committed: closes what is open; deletes the new file beside the
  // output, tried again where it is held, and keeps its name where it stays; in place, takes back
  // a reserve that nothing was written into. Says what is left on the disk (state 2 to 5), by the
  // rule that every failure's report tells. Does nothing more after Commit, or a second time.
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
  // The condition of the in-place route that the output itself decides (the folder and the
  // security are found as the new file is made).
  bool RenameBreaks(const std::wstring& path);
  // The output's name resolves to another file's name: a link the system shows as no reparse point.
  bool LeadsElsewhere(const std::wstring& path);
  // Makes the new file beside the output; false where the output must be written in place instead
  // (its folder takes no new file, or the new file would not have its access rules).
  bool CreateBeside(const std::wstring& path);

  CSaveCalls& m_calls;
  std::wstring m_path;        // the output's long form
  std::string m_reportName;
  std::wstring m_temporaryPath;  // the new file's long form, where it is beside the output
  HANDLE m_file = INVALID_HANDLE_VALUE;
  bool m_inPlace = false;
  bool m_existed = false;     // the output was there at Begin
  bool m_overwriting = false; // in place: an old byte may have been overwritten
  bool m_committed = false;
  bool m_abandoned = false;
  bool m_reserved = false;    // in place: written out past its old end
  ULONGLONG m_written = 0;
  ULONGLONG m_oldLength = 0;  // in place: the output's length before the save
  BY_HANDLE_FILE_INFORMATION m_old = {};
  tessaly::SaveRemains m_remains;  // what Abandon left
};
