#include "faulty_save_calls.h"

#include <cerrno>
#include <filesystem>

namespace tessaly::test {
namespace {

std::string nameOf(const char* path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

int FaultySaveCalls::open(const char* path, int flags, mode_t mode) {
  if (trips(Call::open, "open", nameOf(path))) return -1;
  const int fd = SaveCalls::open(path, flags, mode);
  if (fd >= 0) m_names[fd] = nameOf(path);
  return fd;
}

ssize_t FaultySaveCalls::write(int fd, const void* data, std::size_t count) {
  return trips(Call::write, "write", m_names[fd]) ? -1 : SaveCalls::write(fd, data, count);
}

int FaultySaveCalls::fsync(int fd) { return trips(Call::fsync, "fsync", m_names[fd]) ? -1 : SaveCalls::fsync(fd); }

int FaultySaveCalls::fchmod(int fd, mode_t mode) {
  return trips(Call::fchmod, "fchmod", m_names[fd]) ? -1 : SaveCalls::fchmod(fd, mode);
}

int FaultySaveCalls::fallocate(int fd, off_t offset, off_t length) {
  return trips(Call::fallocate, "fallocate", m_names[fd]) ? m_error : SaveCalls::fallocate(fd, offset, length);
}

int FaultySaveCalls::ftruncate(int fd, off_t length) {
  return trips(Call::ftruncate, "ftruncate", m_names[fd]) ? -1 : SaveCalls::ftruncate(fd, length);
}

int FaultySaveCalls::close(int fd) {
  const bool fails = trips(Call::close, "close", m_names[fd]);
  SaveCalls::close(fd);
  if (!fails) return 0;
  errno = m_error;
  return -1;
}

int FaultySaveCalls::rename(const char* from, const char* to) {
  return trips(Call::rename, "rename", nameOf(from) + " " + nameOf(to)) ? -1 : SaveCalls::rename(from, to);
}

int FaultySaveCalls::unlink(const char* path) {
  if (!trips(Call::unlink, "unlink", nameOf(path))) return SaveCalls::unlink(path);
  return m_error == 0 ? 0 : -1;
}

bool FaultySaveCalls::trips(Call call, const char* verb, const std::string& name) {
  order.push_back(std::string(verb) + " " + name);
  const int use = ++uses[call];
  for (const CallFault& f : m_faults) {
    if (f.call == call && use >= f.from && use < f.from + f.failures) {
      m_error = f.error;
      errno = f.error;
      return true;
    }
  }
  return false;
}

bool isTemporaryName(const std::string& name) {
  return name.rfind(".tessaly-", 0) == 0 && name.size() > 13 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

}  // namespace tessaly::test
