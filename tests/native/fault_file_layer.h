#pragma once
// A file layer over real files that makes one chosen call fail, and keeps a journal of every call:
// what cannot be made to fail for real on demand (a read error at the 40th block).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/file_layer.h"

namespace tessaly::test {

// In the order of a run: the three inputs opened, the output checked and its replacement created,
// reads, lengths and writes, the closes, and the replacement put in place.
enum class Operation { open, check, create, read, write, length, close, replace };

const char* operationName(Operation operation);

// The call-th call (from 1, counted over all files) of the operation fails with this cause and
// code; the error names the file as the real layer would (open, check, create, write, and the
// close and replace of a replacement) or not (read, length, the close of an input). Out of memory,
// it raises std::bad_alloc instead, as a layer that could not allocate would.
struct Fault {
  Operation operation;
  int call;
  FileErrorCause cause;
  long osError;
  bool outOfMemory = false;
};

class FaultFileLayer : public FileLayer {
public:
  explicit FaultFileLayer(FileLayer& real, std::optional<Fault> fault = std::nullopt)
      : m_real(real), m_fault(fault) {}

  std::unique_ptr<File> openForReading(const std::string& path) override;
  void requireWritable(const std::string& path) override;
  std::unique_ptr<Replacement> createReplacement(const std::string& path) override;

  // One entry per call, "<operation> <file name>", with " failed" after the injected failure.
  // A close that a destroyed file does by itself is journalled as a close.
  const std::vector<std::string>& journal() const { return m_journal; }
  // Bytes that the real files took in successful writes.
  std::size_t bytesWritten() const { return m_bytesWritten; }

  // Called by the files of this layer. step journals one call of the operation on path and raises
  // the injected failure where it is this one, naming path where namesFile.
  void step(Operation operation, const std::string& path, bool namesFile);
  bool failsNow(Operation operation);
  void note(Operation operation, const std::string& path, bool failed);
  [[noreturn]] void fail(const std::string& name) const;
  void countWritten(std::size_t count) { m_bytesWritten += count; }

private:
  FileLayer& m_real;
  std::optional<Fault> m_fault;
  int m_calls[8] = {};
  std::vector<std::string> m_journal;
  std::size_t m_bytesWritten = 0;
};

}  // namespace tessaly::test
