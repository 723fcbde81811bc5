#include "files/native_file_layer.h"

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

// A path whose folder does not exist is a bad path, as opposed to a missing file in a folder that
// does exist.
bool folderExists(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class NativeFile : public File {
public:
  NativeFile(int fd, Identity identity, std::shared_ptr<NativeFileLayer::OpenFiles> open, std::string path)
      : m_fd(fd), m_identity(identity), m_open(std::move(open)), m_path(std::move(path)) {
    m_open->insert(m_identity);
  }

  ~NativeFile() override {
    if (m_fd >= 0) release();
  }

  std::size_t read(void* buffer, std::size_t count) override {
    auto* at = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
      const ssize_t n = ::read(m_fd, at + delivered, count - delivered);
      if (n == 0) break;  // end of file
      if (n < 0) {
        if (errno == EINTR) continue;
        raise(errno, std::string());
      }
      delivered += std::size_t(n);
    }
    return delivered;
  }

  void write(const void* data, std::size_t count) override {
    const auto* at = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    while (written < count) {
      const ssize_t n = ::write(m_fd, at + written, count - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        raise(errno, m_path);
      }
      if (n == 0) throw FileError(FileErrorCause::diskFull, kNoOsError, m_path);
      written += std::size_t(n);
    }
  }

  // A FIFO or a device has no length of its own: 0, so that it is never taken for a whole picture.
  std::uint64_t length() override {
    struct stat st;
    if (::fstat(m_fd, &st) != 0) raise(errno, std::string());
    return S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
  }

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
  std::string m_path;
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
    default: return FileErrorCause::generic;
  }
}

namespace {

enum class Purpose { reading, writing };

// Takes a descriptor just opened for path into the layer, or closes it and raises the error: a
// folder is refused for reading, as on Windows; a file already open through the layer is a
// sharing violation, found before anything is truncated; a file for writing is then emptied.
std::unique_ptr<File> admit(int fd, const std::string& path, Purpose purpose,
                            const std::shared_ptr<NativeFileLayer::OpenFiles>& open) {
  auto refuse = [&](int error) {
    ::close(fd);
    raise(error, path);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) refuse(errno);
  if (purpose == Purpose::reading && S_ISDIR(st.st_mode)) refuse(EISDIR);  // a folder opens for reading on POSIX
  if (open->count(identityOf(st)) != 0) {
    ::close(fd);
    throw FileError(FileErrorCause::sharingViolation, kNoOsError, path);
  }
  if (purpose == Purpose::writing && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) refuse(errno);
  return std::make_unique<NativeFile>(fd, identityOf(st), open, path);
}

}  // namespace

NativeFileLayer::NativeFileLayer() : m_open(std::make_shared<OpenFiles>()) {}

std::unique_ptr<File> NativeFileLayer::openForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT && !folderExists(path))
      throw FileError(FileErrorCause::badPath, error, path);
    raise(error, path);
  }
  return admit(fd, path, Purpose::reading, m_open);
}

std::unique_ptr<File> NativeFileLayer::createForWriting(const std::string& path) {
  // Opened without O_TRUNC: a file that is open through this layer must be left as it is.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    const int error = errno;
    // Creating fails with ENOENT only when the folder is missing.
    throw FileError(error == ENOENT ? FileErrorCause::badPath : causeOfErrno(error), error, path);
  }
  return admit(fd, path, Purpose::writing, m_open);
}

}  // namespace tessaly
