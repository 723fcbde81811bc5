#include "fault_file_layer.h"

#include <filesystem>

namespace tessaly::test {
namespace {

class FaultFile : public File {
public:
  FaultFile(FaultFileLayer& layer, std::unique_ptr<File> real, std::string path)
      : m_layer(layer), m_real(std::move(real)), m_path(std::move(path)) {}

  ~FaultFile() override {
    if (m_open) {
      m_layer.note(Operation::close, m_path, false);
      m_open = false;
    }
    // m_real closes itself.
  }

  std::size_t read(void* buffer, std::size_t count) override {
    const bool fails = m_layer.failsNow(Operation::read);
    m_layer.note(Operation::read, m_path, fails);
    if (fails) m_layer.fail(std::string());
    return m_real->read(buffer, count);
  }

  void write(const void* data, std::size_t count) override {
    const bool fails = m_layer.failsNow(Operation::write);
    m_layer.note(Operation::write, m_path, fails);
    if (fails) m_layer.fail(m_path);
    m_real->write(data, count);
    m_layer.countWritten(count);
  }

  std::uint64_t length() override {
    const bool fails = m_layer.failsNow(Operation::length);
    m_layer.note(Operation::length, m_path, fails);
    if (fails) m_layer.fail(std::string());
    return m_real->length();
  }

  void close() override {
    if (!m_open) return;
    m_open = false;
    const bool fails = m_layer.failsNow(Operation::close);
    m_layer.note(Operation::close, m_path, fails);
    m_real->close();
    if (fails) m_layer.fail(std::string());  // the file is closed all the same
  }

private:
  FaultFileLayer& m_layer;
  std::unique_ptr<File> m_real;
  std::string m_path;
  bool m_open = true;
};

}  // namespace

const char* operationName(Operation operation) {
  switch (operation) {
    case Operation::open: return "open";
    case Operation::create: return "create";
    case Operation::read: return "read";
    case Operation::write: return "write";
    case Operation::length: return "length";
    case Operation::close: return "close";
  }
  return "?";
}

bool FaultFileLayer::failsNow(Operation operation) {
  const int call = ++m_calls[int(operation)];
  return m_fault && m_fault->operation == operation && m_fault->call == call;
}

void FaultFileLayer::note(Operation operation, const std::string& path, bool failed) {
  m_journal.push_back(std::string(operationName(operation)) + " " +
                      std::filesystem::path(path).filename().string() + (failed ? " failed" : ""));
}

void FaultFileLayer::fail(const std::string& name) const {
  throw FileError(m_fault->cause, m_fault->osError, name);
}

std::unique_ptr<File> FaultFileLayer::openForReading(const std::string& path) {
  const bool fails = failsNow(Operation::open);
  note(Operation::open, path, fails);
  if (fails) fail(path);
  return std::make_unique<FaultFile>(*this, m_real.openForReading(path), path);
}

std::unique_ptr<File> FaultFileLayer::createForWriting(const std::string& path) {
  const bool fails = failsNow(Operation::create);
  note(Operation::create, path, fails);
  if (fails) fail(path);
  return std::make_unique<FaultFile>(*this, m_real.createForWriting(path), path);
}

}  // namespace tessaly::test
