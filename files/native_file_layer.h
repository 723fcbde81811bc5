#pragma once
// The file layer over POSIX files, for the native build: the tests and the benchmarks.
//
// POSIX has no share modes, so the layer keeps its own: a file open through a layer (the same
// device and inode, whatever name reaches it) cannot be opened again through that layer until it
// is closed, and a file open through it is not writable to it (requireWritable raises a sharing
// violation). Error codes are errno values; a sharing violation, which no system call reports,
// carries kNoOsError, as does a device refused as not a file. A missing folder is a bad path, a
// folder's own name access denied. Files are opened without waiting for a device (O_NONBLOCK) and
// anything but a regular file is refused. A replacement is a hidden file of the output's folder
// (.tessaly-PID-N.tmp) with the old file's whole mode (the sticky and set-id bits included; a new
// output takes 0666 less the umask), made durable by fsync before rename(2) gives it the output's
// name (the folder synced after); a hard link, a symbolic link, or an output whose folder takes no
// new file is written in place (inPlace()), its room reserved by posix_fallocate before any old
// byte is written. A save that fails tells what it leaves as the Windows save does (the states
// listed in framework/file_replace.h); a delete of its own file is believed only once the file is
// gone. The save's system calls go through one table (SaveCalls), the real calls unless the layer
// is given another.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "files/file_error.h"
#include "files/file_layer.h"

namespace tessaly {

// The cause of a file error for an errno value.
FileErrorCause causeOfErrno(int error);

// The system calls of the layer's save, each as POSIX has it: -1 and errno on failure, but
// fallocate returns its error as posix_fallocate does. The folder's fsync after the rename is an
// open of the folder and an fsync of it. The real calls by default; the tests make one fail on
// real files, or note the order of the calls.
class SaveCalls {
public:
  virtual ~SaveCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, std::size_t count);
  virtual int fsync(int fd);
  virtual int fchmod(int fd, mode_t mode);
  virtual int fallocate(int fd, off_t offset, off_t length);
  virtual int ftruncate(int fd, off_t length);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);

  // The real calls.
  static SaveCalls& system();
};

class NativeFileLayer : public FileLayer {
public:
  // The saves make their system calls through calls, which must outlive every replacement made.
  explicit NativeFileLayer(SaveCalls& calls = SaveCalls::system());

  std::unique_ptr<File> openForReading(const std::string& path) override;
  void requireWritable(const std::string& path) override;
  std::unique_ptr<Replacement> createReplacement(const std::string& path) override;

  // Identities (device, inode) of the files open through this layer.
  using OpenFiles = std::set<std::pair<unsigned long long, unsigned long long>>;

private:
  SaveCalls& m_calls;
  std::shared_ptr<OpenFiles> m_open;  // shared with the open files, which leave it on close
};

}  // namespace tessaly
