#pragma once
// The file operations that the blend run works through. The program provides them over the
// framework's CFile, the native build over POSIX files, the tests with faults injected or in
// memory. Every failure is a FileError.
//
// Only disk files take part: a device (a serial port, the console, the null device), a pipe or a
// FIFO opened where a file is expected is closed at once and refused with cause notAFile. Opening
// one never waits for the device.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/file_error.h"

namespace tessaly {

// One open file.
class File {
public:
  // A file destroyed while still open is closed by its layer, any error swallowed; it is never
  // deleted (but see Replacement).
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

// The new content of the file at a path, which takes the place of the old only once it is whole.
// Its writes name the path it is to replace; close() makes its bytes durable (flushed to the disk)
// and closes it; putInPlace() then gives it that path. The states a save can end in, and what a
// report says of each, are listed once, in framework/file_replace.h; every layer keeps to them.
// What a layer must do for that:
//  - write beside the file, under a name of its own created so that it never replaces a file that
//    exists there, and rename it over the path in one step; or, where a rename would break what
//    the file is (a file with a second name, a symbolic link, a folder that takes no new file),
//    write into the file itself, its whole new length reserved (reserve()) before any old byte is
//    overwritten, and say so (inPlace());
//  - on every failure, its own raised or another told through abandon(), say what is left: the
//    old file kept whenever it is as it was, damaged only where it was written into after its
//    first old byte, and the name of any file of its own that it could not delete;
//  - destroyed before putInPlace() has returned, abandon the save.
class Replacement : public File {
public:
  // Whether the layer writes into the file itself. The caller then hands it the new content only
  // once every input has been read to its end, so that an input's failure leaves the file whole.
  virtual bool inPlace() const { return false; }
  // Makes room for length bytes before the first write, where the layer writes in place; a full
  // disk raises here, with the file at the path as it was.
  virtual void reserve(std::uint64_t length) { (void)length; }
  // Closes the file first if it is still open. A failure raises a FileError naming the path to be
  // replaced, told what is left on the disk.
  virtual void putInPlace() = 0;
  // Ends a save that will not be put in place, for a failure that is not the layer's own (an
  // input's read error, no memory left): closes the file, deletes the layer's own file where it
  // can, and says what is left on the disk. Never raises. Called again, or after a failure of the
  // layer's own, it does nothing more and says the same as that first end (which a failure of the
  // layer's own has told its FileError): a caller may call it on any failure.
  virtual SaveRemains abandon() noexcept = 0;
};

class FileLayer {
public:
  virtual ~FileLayer() = default;

  // Opens an existing file for reading only, exclusively: it fails if the file is open elsewhere,
  // and nobody else may open it meanwhile. A failure names the file by the path given.
  virtual std::unique_ptr<File> openForReading(const std::string& path) = 0;

  // Makes sure that the file at path, if there is one, could be written now: opens it for writing,
  // exclusively and without truncating it, and closes it at once. A file that is open elsewhere
  // (one of the run's own inputs among them) fails with a sharing violation; a device with
  // notAFile; a missing folder with badPath. A file that does not exist passes. Nothing is changed.
  // A failure names the path given.
  virtual void requireWritable(const std::string& path) = 0;

  // Creates the Replacement of the file at path (which need not exist), for writing only,
  // exclusively. A failure names the path given.
  virtual std::unique_ptr<Replacement> createReplacement(const std::string& path) = 0;
};

}  // namespace tessaly
