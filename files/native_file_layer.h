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
// with the old file's mode, made durable by fsync before rename(2) gives it the output's name
// (the folder synced after); a hard link, a symbolic link, or an output whose folder takes no new
// file is written in place, its room reserved by posix_fallocate before any old byte is written.
// A failure ends in one of the three states of file_layer.h.
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "files/file_error.h"
#include "files/file_layer.h"

namespace tessaly {

// The cause of a file error for an errno value.
FileErrorCause causeOfErrno(int error);

class NativeFileLayer : public FileLayer {
public:
  NativeFileLayer();

  std::unique_ptr<File> openForReading(const std::string& path) override;
  void requireWritable(const std::string& path) override;
  std::unique_ptr<Replacement> createReplacement(const std::string& path) override;

  // Identities (device, inode) of the files open through this layer.
  using OpenFiles = std::set<std::pair<unsigned long long, unsigned long long>>;

private:
  std::shared_ptr<OpenFiles> m_open;  // shared with the open files, which leave it on close
};

}  // namespace tessaly
