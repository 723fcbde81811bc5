#include "fault_file_layer.h"

#include <filesystem>
#include <new>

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
    m_layer.step(Operation::read, m_path, false);
    return m_real->read(buffer, count);
  }

  void write(const void* data, std::size_t count) override {
    m_layer.step(Operation::write, m_path, true);
    m_real->write(data, count);
    m_layer.countWritten(count);
  }

  std::uint64_t length() override {
    m_layer.step(Operation::length, m_path, false);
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

// The output's replacement: its writes, its close and its putting in place name the output.
class FaultReplacement : public Replacement {
public:
  FaultReplacement(FaultFileLayer& layer, std::unique_ptr<Replacement> real, std::string path)
      : m_layer(layer), m_real(std::move(real)), m_path(std::move(path)) {}

  ~FaultReplacement() override {
    if (m_open) m_layer.note(Operation::close, m_path, false);
    // m_real closes and, not put in place, removes itself.
  }

  std::size_t read(void* buffer, std::size_t count) override { return m_real->read(buffer, count); }

  void write(const void* data, std::size_t count) override {
    m_layer.step(Operation::write, m_path, true);
    m_real->write(data, count);
    m_layer.countWritten(count);
  }

  std::uint64_t length() override { return m_real->length(); }

  void reserve(std::uint64_t length) override { m_real->reserve(length); }

  void close() override {
    if (!m_open) return;
    m_open = false;
    m_layer.step(Operation::close, m_path, true);
    m_real->close();
  }

  void putInPlace() override {
    close();
    m_layer.step(Operation::replace, m_path, true);
    m_real->putInPlace();
  }

  SaveRemains abandon() noexcept override { return m_real->abandon(); }

  bool inPlace() const override { return m_real->inPlace(); }

private:
  FaultFileLayer& m_layer;
  std::unique_ptr<Replacement> m_real;
  std::string m_path;
  bool m_open = true;
};

}  // namespace

const char* operationName(Operation operation) {
  switch (operation) {
    case Operation::open: return "open";
    case Operation::check: return "check";
    case Operation::create: return "create-replacement";
    case Operation::read: return "read";
    case Operation::write: return "write";
    case Operation::length: return "length";
    case Operation::close: return "close";
    case Operation::replace: return "put-in-place";
  }
  return "?";
}

void FaultFileLayer::step(Operation operation, const std::string& path, bool namesFile) {
  const bool fails = failsNow(operation);
  note(operation, path, fails);
  if (fails) fail(namesFile ? path : std::string());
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
  if (m_fault->outOfMemory) throw std::bad_alloc();
  throw FileError(m_fault->cause, m_fault->osError, name);
}

std::unique_ptr<File> FaultFileLayer::openForReading(const std::string& path) {
  step(Operation::open, path, true);
  return std::make_unique<FaultFile>(*this, m_real.openForReading(path), path);
}

void FaultFileLayer::requireWritable(const std::string& path) {
  step(Operation::check, path, true);
  m_real.requireWritable(path);
}

std::unique_ptr<Replacement> FaultFileLayer::createReplacement(const std::string& path) {
  step(Operation::create, path, true);
  return std::make_unique<FaultReplacement>(*this, m_real.createReplacement(path), path);
}

}  // namespace tessaly::test
