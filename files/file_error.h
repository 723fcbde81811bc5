#pragma once
// A failed file operation: what went wrong, the operating system's own code for it, and the
// file's name as far as the failing operation knows it (opening, creating and writing name the
// file; a failed read or close names none). A failed save also says what it left on the disk: that
// the file it was to replace is kept as it was, or that it may be damaged (written in place, and
// stopped after its first old byte was overwritten), and the name of a file of its own that it
// could not delete.
#include <exception>
#include <string>

namespace tessaly {

enum class FileErrorCause {
  generic,
  fileNotFound,
  badPath,
  tooManyOpenFiles,
  accessDenied,
  sharingViolation,
  lockViolation,
  diskFull,
  hardIO,
  endOfFile,
  notAFile,  // a device, pipe or FIFO where a file on a disk was expected
};

// Error code used where the program, not the operating system, detected the failure
// (a short write, an input that ends before its pixel data).
inline constexpr long kNoOsError = -1;

// What a save that did not end left on the disk.
struct SaveRemains {
  bool outputKept = false;     // the file it was to replace is under its name as it was
  bool outputDamaged = false;  // it wrote into that file itself and stopped after the first old byte
  std::string leftover;        // a file of the save's own that it could not delete; empty where none
  std::string output;          // the name of the file it was to replace, as its own failures name it
};

class FileError : public std::exception {
public:
  FileError(FileErrorCause cause, long osError, std::string fileName)
      : m_cause(cause), m_osError(osError), m_fileName(std::move(fileName)) {}

  FileErrorCause cause() const noexcept { return m_cause; }
  long osError() const noexcept { return m_osError; }
  const std::string& fileName() const noexcept { return m_fileName; }
  const char* what() const noexcept override { return "file error"; }

  // The save failed, and the file that it was to replace is under its name as it was.
  bool outputKept() const noexcept { return m_outputKept; }
  void setOutputKept() noexcept { m_outputKept = true; }
  // The save failed while writing into the file itself, after its first old byte: it may be damaged.
  bool outputDamaged() const noexcept { return m_outputDamaged; }
  void setOutputDamaged() noexcept { m_outputDamaged = true; }
  // A file the save made and could not delete afterwards; empty where none is left.
  const std::string& leftover() const noexcept { return m_leftover; }
  void setLeftover(std::string name) { m_leftover = std::move(name); }
  // The file that the save was to replace, which what the report says of it (kept, damaged)
  // names: fileName() where none is set (a failure of the save's own names that file already;
  // a failed read of an input names none).
  const std::string& outputName() const noexcept { return m_outputName.empty() ? m_fileName : m_outputName; }
  void setOutputName(std::string name) { m_outputName = std::move(name); }
  // All of them at once, from the save that the failure ended (another file's failure among them).
  void tell(const SaveRemains& remains) {
    m_outputKept = remains.outputKept;
    m_outputDamaged = remains.outputDamaged;
    m_leftover = remains.leftover;
    if (!remains.output.empty()) m_outputName = remains.output;
  }

private:
  FileErrorCause m_cause;
  long m_osError;
  std::string m_fileName;
  bool m_outputKept = false;
  bool m_outputDamaged = false;
  std::string m_leftover;
  std::string m_outputName;
};

// A short English name of the cause ("file not found", "sharing violation", ...), for tools.
const char* causeName(FileErrorCause cause);

}  // namespace tessaly
