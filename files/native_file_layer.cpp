#include "files/native_file_layer.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {
namespace {

using Identity = NativeFileLayer::OpenFiles::value_type;

Identity identityOf(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

[[noreturn]] void raise(int error, const std::string& name) {
  throw FileError(causeOfErrno(error), error, name);
}

// The folder part of a path, "." where it names none.
std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path whose folder does not exist is a bad path, as opposed to a missing file in a folder that
// does exist.
bool folderExists(const std::string& path) {
  struct stat st;
  return ::stat(folderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void raiseOpenError(int error, const std::string& path) {
  if (error == ENOENT && !folderExists(path)) throw FileError(FileErrorCause::badPath, error, path);
  raise(error, path);
}

// Reads until count bytes or the end of the file.
std::size_t readFully(int fd, void* buffer, std::size_t count) {
  auto* at = static_cast<unsigned char*>(buffer);
  std::size_t delivered = 0;
  while (delivered < count) {
    const ssize_t n = ::read(fd, at + delivered, count - delivered);
    if (n == 0) break;  // end of file
    if (n < 0) {
      if (errno == EINTR) continue;
      raise(errno, std::string());
    }
    delivered += std::size_t(n);
  }
  return delivered;
}

// Writes all count bytes, adding to written what each call takes; a write that takes none is a
// full disk.
void writeFully(SaveCalls& calls, int fd, const void* data, std::size_t count, const std::string& name,
                std::uint64_t& written) {
  const auto* at = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = calls.write(fd, at + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise(errno, name);
    }
    if (n == 0) throw FileError(FileErrorCause::diskFull, kNoOsError, name);
    done += std::size_t(n);
    written += std::uint64_t(n);
  }
}

// Whether nothing is left at path, as far as the system shows: a delete that said it succeeded
// is not taken at its word.
bool isGone(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::uint64_t lengthOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) raise(errno, std::string());
  return std::uint64_t(st.st_size);
}

class NativeFile : public File {
public:
  NativeFile(int fd, Identity identity, std::shared_ptr<NativeFileLayer::OpenFiles> open)
      : m_fd(fd), m_identity(identity), m_open(std::move(open)) {
    m_open->insert(m_identity);
  }

  ~NativeFile() override {
    if (m_fd >= 0) release();
  }

  std::size_t read(void* buffer, std::size_t count) override { return readFully(m_fd, buffer, count); }

  // Files of this kind are opened for reading only.
  void write(const void*, std::size_t) override { raise(EBADF, std::string()); }

  std::uint64_t length() override { return lengthOf(m_fd); }

  void close() override {
    if (m_fd < 0) return;
    if (release() != 0) raise(errno, std::string());
  }

private:
  // Leaves the layer's open files and closes the descriptor, which is gone whatever close says.
  int release() {
    m_open->erase(m_identity);
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd);
  }

  int m_fd;
  Identity m_identity;
  std::shared_ptr<NativeFileLayer::OpenFiles> m_open;
};

// The save of the POSIX layer (native_file_layer.h). What it tells of the old file: beside, kept
// until the rename, which happens whole or not at all; in place, kept until the first byte is
// written into it (a reserve that nothing was written into is taken back), may be damaged after.
class NativeReplacement : public Replacement {
public:
  // Beside: fd is the new file at temporaryPath. In place: temporaryPath is empty, fd the output.
  NativeReplacement(SaveCalls& calls, int fd, std::string temporaryPath, std::string path, bool existed,
                    off_t oldLength = 0)
      : m_calls(calls),
        m_fd(fd),
        m_temporaryPath(std::move(temporaryPath)),
        m_path(std::move(path)),
        m_existed(existed),
        m_oldLength(oldLength) {}

  ~NativeReplacement() override { abandon(); }

  bool inPlace() const override { return m_temporaryPath.empty(); }

  std::size_t read(void*, std::size_t) override { raise(EBADF, std::string()); }

  // Beside: gives the new file the old one's permissions; a failure removes it and raises.
  void takeMode(mode_t mode) {
    if (m_calls.fchmod(m_fd, mode) != 0) fail(errno);
  }

  void reserve(std::uint64_t length) override {
    if (!inPlace()) return;  // beside: the writes themselves find a full disk
    const int error = m_calls.fallocate(m_fd, 0, off_t(length));
    if (error == 0 && m_touched == Touched::nothing) m_touched = Touched::reserved;
    // A file system without the call (EOPNOTSUPP, EINVAL) reserves nothing; the writes then find
    // a full disk half-way, which in place the help warns of.
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) fail(error);
  }

  void write(const void* data, std::size_t count) override {
    const std::uint64_t before = m_written;
    try {
      writeFully(m_calls, m_fd, data, count, m_path, m_written);
    } catch (FileError& e) {
      if (m_written != before && inPlace()) m_touched = Touched::written;
      e.tell(abandon());
      throw;
    }
    if (inPlace() && count != 0) m_touched = Touched::written;
  }

  std::uint64_t length() override { return lengthOf(m_fd); }

  // The bytes reach the disk before the file may take the output's name: a crash after the
  // rename must not leave an empty or partial file under it.
  void close() override {
    if (m_fd < 0) return;
    if (inPlace()) {
      m_touched = Touched::written;  // the end set where the new content ends
      if (m_calls.ftruncate(m_fd, off_t(m_written)) != 0) fail(errno);
    }
    if (m_calls.fsync(m_fd) != 0) fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (m_calls.close(fd) != 0) fail(errno);
  }

  void putInPlace() override {
    close();
    if (!inPlace()) {
      if (m_calls.rename(m_temporaryPath.c_str(), m_path.c_str()) != 0) fail(errno);
      // The new name itself made durable. The output already holds the new content: a folder that
      // cannot be synced changes nothing of what the disk shows, and is no failure of the save.
      const int folder = m_calls.open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
      if (folder >= 0) {
        (void)m_calls.fsync(folder);
        (void)m_calls.close(folder);
      }
    }
    m_placed = true;
  }

  SaveRemains abandon() noexcept override {
    if (m_placed || m_abandoned) return m_remains;
    m_abandoned = true;
    if (m_fd >= 0) {
      if (m_touched == Touched::reserved && m_calls.ftruncate(m_fd, m_oldLength) == 0) m_touched = Touched::nothing;
      (void)m_calls.close(m_fd);
      m_fd = -1;
    }
    if (!inPlace()) {
      (void)m_calls.unlink(m_temporaryPath.c_str());
      if (!isGone(m_temporaryPath)) {
        try {
          m_remains.leftover = m_temporaryPath;
        } catch (...) {  // no memory left for the name: the report goes without it
        }
      }
    }
    m_remains.outputKept = m_existed && m_touched == Touched::nothing;
    m_remains.outputDamaged = m_touched != Touched::nothing;
    return m_remains;
  }

private:
  // In place: what the save has done to the output so far.
  enum class Touched { nothing, reserved, written };

  // Cleans up and raises error naming the output, with what the save leaves on the disk.
  [[noreturn]] void fail(int error) {
    FileError failure(causeOfErrno(error), error, m_path);
    failure.tell(abandon());
    throw failure;
  }

  SaveCalls& m_calls;
  int m_fd;
  std::string m_temporaryPath;
  std::string m_path;
  bool m_existed;
  off_t m_oldLength;  // in place: the output's length before the save
  std::uint64_t m_written = 0;
  Touched m_touched = Touched::nothing;
  bool m_placed = false;
  bool m_abandoned = false;
  SaveRemains m_remains;
};

}  // namespace

FileErrorCause causeOfErrno(int error) {
  switch (error) {
    case ENOENT: return FileErrorCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return FileErrorCause::badPath;
    case EMFILE:
    case ENFILE: return FileErrorCause::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return FileErrorCause::accessDenied;  // a folder's own name, as Windows says
    case ETXTBSY:
    case EBUSY: return FileErrorCause::sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileErrorCause::diskFull;
    case EIO: return FileErrorCause::hardIO;
    case ENXIO:  // a device that is not there
    case ENODEV: return FileErrorCause::notAFile;
    default: return FileErrorCause::generic;
  }
}

namespace {

// Looks at a descriptor just opened for path, and closes it and raises where it is no file the
// layer may use: a folder (access denied, as on Windows), anything else but a regular file (not a
// file), or a file already open through the layer (a sharing violation).
struct stat admit(int fd, const std::string& path, const NativeFileLayer::OpenFiles& open) {
  auto refuse = [&](FileErrorCause cause, int error) {
    ::close(fd);
    throw FileError(cause, error, path);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) refuse(causeOfErrno(errno), errno);
  if (S_ISDIR(st.st_mode)) refuse(FileErrorCause::accessDenied, EISDIR);
  if (!S_ISREG(st.st_mode)) refuse(FileErrorCause::notAFile, kNoOsError);
  if (open.count(identityOf(st)) != 0) refuse(FileErrorCause::sharingViolation, kNoOsError);
  return st;
}

// Names of replacements, different within the process; an existing one is never reused.
std::atomic<unsigned> g_replacementCount{0};

}  // namespace

int SaveCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t SaveCalls::write(int fd, const void* data, std::size_t count) { return ::write(fd, data, count); }
int SaveCalls::fsync(int fd) { return ::fsync(fd); }
int SaveCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SaveCalls::fallocate(int fd, off_t offset, off_t length) { return ::posix_fallocate(fd, offset, length); }
int SaveCalls::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int SaveCalls::close(int fd) { return ::close(fd); }
int SaveCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int SaveCalls::unlink(const char* path) { return ::unlink(path); }

SaveCalls& SaveCalls::system() {
  static SaveCalls calls;
  return calls;
}

NativeFileLayer::NativeFileLayer(SaveCalls& calls) : m_calls(calls), m_open(std::make_shared<OpenFiles>()) {}

std::unique_ptr<File> NativeFileLayer::openForReading(const std::string& path) {
  // O_NONBLOCK: a FIFO opens at once rather than waiting for a writer, and is then refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) raiseOpenError(errno, path);
  const struct stat st = admit(fd, path, *m_open);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<NativeFile>(fd, identityOf(st), m_open);
}

void NativeFileLayer::requireWritable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT && folderExists(path)) return;  // no file yet: nothing stands in the way
    // A FIFO that nobody reads, which a writer without O_NONBLOCK would wait on.
    if (error == ENXIO) throw FileError(FileErrorCause::notAFile, kNoOsError, path);
    try {
      raiseOpenError(error, path);
    } catch (FileError& refused) {
      // Nothing was written: a file that is there under that name is as it was.
      struct stat there;
      if (::stat(path.c_str(), &there) == 0 && S_ISREG(there.st_mode)) refused.setOutputKept();
      throw;
    }
  }
  admit(fd, path, *m_open);
  ::close(fd);
}

std::unique_ptr<Replacement> NativeFileLayer::createReplacement(const std::string& path) {
  // What the output is: a rename would put a plain file where a symbolic link was, or leave its
  // other names the old content.
  struct stat link, existing;
  const bool existed = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  const bool inPlace =
      existed && ((::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) || existing.st_nlink > 1);
  try {
    if (!inPlace) {
      const std::string stem = folderOf(path) + "/.tessaly-" + std::to_string(::getpid()) + "-";
      for (;;) {
        const std::string temporaryPath = stem + std::to_string(g_replacementCount++) + ".tmp";
        const int fd =
            m_calls.open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
          if (errno == EEXIST) continue;
          const int error = errno;
          if (error == EACCES && existed) break;  // a folder that takes no new file: in place
          // Creating fails with ENOENT only when the folder is missing.
          throw FileError(error == ENOENT ? FileErrorCause::badPath : causeOfErrno(error), error, path);
        }
        auto replacement = std::make_unique<NativeReplacement>(m_calls, fd, temporaryPath, path, existed);
        // An existing output keeps its permissions in the file that replaces it.
        if (existed) replacement->takeMode(existing.st_mode & 07777);
        return replacement;
      }
    }
    const int fd = m_calls.open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) raiseOpenError(errno, path);
    return std::make_unique<NativeReplacement>(m_calls, fd, std::string(), path, true, existing.st_size);
  } catch (FileError& e) {
    // Nothing has been written into an existing output yet.
    if (existed) e.setOutputKept();
    throw;
  }
}

}  // namespace tessaly
