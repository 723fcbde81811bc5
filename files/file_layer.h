#pragma once
// The file operations that the blend run works through. The program provides them over the
// framework's CFile, the native build over POSIX files, the tests with faults injected or in
// memory. Every failure is a FileError.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessaly {

// One open file.
class File {
public:
  // Closes the file if it is still open, swallowing any error; never deletes the file.
  virtual ~File() = default;

  // Returns the number of bytes delivered: fewer than count (also 0) at end of file is no error.
  // A failure raises a FileError without a file name.
  virtual std::size_t read(void* buffer, std::size_t count) = 0;

  // A failure raises a FileError naming the file; writing fewer than count bytes raises one of
  // cause diskFull with code kNoOsError, naming the file.
  virtual void write(const void* data, std::size_t count) = 0;

  // The file's length in bytes as it is now, without moving the position that read and write go
  // on from. A failure raises a FileError without a file name.
  virtual std::uint64_t length() = 0;

  // A failure raises a FileError without a file name. Closing a closed file does nothing.
  virtual void close() = 0;
};

class FileLayer {
public:
  virtual ~FileLayer() = default;

  // Opens an existing file for reading only, exclusively: it fails if the file is open elsewhere,
  // and nobody else may open it meanwhile. A failure names the file by the path given.
  virtual std::unique_ptr<File> openForReading(const std::string& path) = 0;

  // Creates the file, or truncates an existing one, for writing only, exclusively. Creating over
  // a file that is open elsewhere fails without truncating it. A failure names the path given.
  virtual std::unique_ptr<File> createForWriting(const std::string& path) = 0;
};

}  // namespace tessaly
