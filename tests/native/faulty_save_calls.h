#pragma once
// The POSIX layer's save calls on the real disk, with faults: what cannot be made to fail for real
// on demand (a rename refused, an fsync that fails), and the order of the calls.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "files/native_file_layer.h"

namespace tessaly::test {

enum class Call { open, write, fsync, fchmod, fallocate, ftruncate, close, rename, unlink };

// The call named fails with its errno from its n-th use on, failures times in a row. An unlink
// given error 0 says that it succeeded and deletes nothing, as a file system may.
struct CallFault {
  Call call;
  int error;
  int from = 1;  // the use that fails first
  int failures = 1000;
};

class FaultySaveCalls : public SaveCalls {
public:
  explicit FaultySaveCalls(std::vector<CallFault> faults = {}) : m_faults(std::move(faults)) {}

  std::vector<std::string> order;  // "fsync out.bmp", "rename .tessaly-….tmp out.bmp", ...
  std::map<Call, int> uses;

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t write(int fd, const void* data, std::size_t count) override;
  int fsync(int fd) override;
  int fchmod(int fd, mode_t mode) override;
  int fallocate(int fd, off_t offset, off_t length) override;
  int ftruncate(int fd, off_t length) override;
  // A close that fails still closes, as close(2) does.
  int close(int fd) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;

private:
  // Notes the call and says whether it fails now, errno set.
  bool trips(Call call, const char* verb, const std::string& name);

  std::vector<CallFault> m_faults;
  int m_error = 0;
  std::map<int, std::string> m_names;  // descriptor → file name, for the order
};

// Whether name is one the layer gives its new files: .tessaly-….tmp.
bool isTemporaryName(const std::string& name);

}  // namespace tessaly::test
