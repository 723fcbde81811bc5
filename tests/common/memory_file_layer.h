#pragma once
// Files held in memory, by name, for the fuzz target and the literal reading of whole pictures
// in memory: a name open once cannot be opened again until it is closed, nor written; a
// replacement is held apart and takes its name's place only when put in place, or, where the
// layer is told to write in place, goes straight into an existing file's bytes.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/file_layer.h"

namespace tessaly::test {

class MemoryFileLayer : public FileLayer {
public:
  std::map<std::string, std::vector<unsigned char>> files;
  bool writesInPlace = false;  // into an existing file itself, as a layer does for a hard link

  std::unique_ptr<File> openForReading(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) throw FileError(FileErrorCause::fileNotFound, 2, path);
    return open(path, it->second);
  }

  void requireWritable(const std::string& path) override {
    if (m_open.count(path)) throw FileError(FileErrorCause::sharingViolation, kNoOsError, path);
  }

  std::unique_ptr<Replacement> createReplacement(const std::string& path) override {
    if (writesInPlace && files.count(path)) return std::make_unique<InPlaceReplacement>(files[path]);
    return std::make_unique<MemoryReplacement>(*this, path);
  }

  std::size_t openCount() const { return m_open.size(); }

private:
  class MemoryFile : public File {
  public:
    MemoryFile(MemoryFileLayer& layer, std::string path, std::vector<unsigned char>& bytes)
        : m_layer(layer), m_path(std::move(path)), m_bytes(bytes) {}
    ~MemoryFile() override { close(); }

    std::size_t read(void* buffer, std::size_t count) override {
      const std::size_t n = std::min(count, m_bytes.size() - m_at);
      if (n > 0) std::memcpy(buffer, m_bytes.data() + m_at, n);
      m_at += n;
      return n;
    }
    void write(const void* data, std::size_t count) override {
      const auto* p = static_cast<const unsigned char*>(data);
      m_bytes.insert(m_bytes.end(), p, p + count);
    }
    std::uint64_t length() override { return m_bytes.size(); }
    void close() override {
      if (m_open) m_layer.m_open.erase(m_path);
      m_open = false;
    }

  private:
    MemoryFileLayer& m_layer;
    std::string m_path;
    std::vector<unsigned char>& m_bytes;
    std::size_t m_at = 0;
    bool m_open = true;
  };

  class MemoryReplacement : public Replacement {
  public:
    MemoryReplacement(MemoryFileLayer& layer, std::string path) : m_layer(layer), m_path(std::move(path)) {}

    std::size_t read(void*, std::size_t) override { return 0; }
    void write(const void* data, std::size_t count) override {
      const auto* p = static_cast<const unsigned char*>(data);
      m_bytes.insert(m_bytes.end(), p, p + count);
    }
    std::uint64_t length() override { return m_bytes.size(); }
    void close() override {}
    void putInPlace() override {
      if (m_layer.m_open.count(m_path)) throw FileError(FileErrorCause::sharingViolation, kNoOsError, m_path);
      m_layer.files[m_path] = std::move(m_bytes);
    }
    // Nothing of it reaches the layer's files before putInPlace(): what was there is kept.
    SaveRemains abandon() noexcept override {
      SaveRemains remains;
      remains.outputKept = m_layer.files.count(m_path) != 0;
      return remains;
    }

  private:
    MemoryFileLayer& m_layer;
    std::string m_path;
    std::vector<unsigned char> m_bytes;
  };

  // Writes over the file's bytes from the start; closing sets its end where the writes ended.
  class InPlaceReplacement : public Replacement {
  public:
    explicit InPlaceReplacement(std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

    bool inPlace() const override { return true; }
    std::size_t read(void*, std::size_t) override { return 0; }
    void write(const void* data, std::size_t count) override {
      if (m_bytes.size() < m_at + count) m_bytes.resize(m_at + count);
      std::memcpy(m_bytes.data() + m_at, data, count);
      m_at += count;
    }
    std::uint64_t length() override { return m_bytes.size(); }
    void close() override { m_bytes.resize(m_at); }
    void putInPlace() override { close(); }
    SaveRemains abandon() noexcept override {
      SaveRemains remains;
      remains.outputKept = m_at == 0;
      remains.outputDamaged = m_at != 0;
      return remains;
    }

  private:
    std::vector<unsigned char>& m_bytes;
    std::size_t m_at = 0;
  };

  std::unique_ptr<File> open(const std::string& path, std::vector<unsigned char>& bytes) {
    if (!m_open.insert(path).second) throw FileError(FileErrorCause::sharingViolation, kNoOsError, path);
    return std::make_unique<MemoryFile>(*this, path, bytes);
  }

  std::set<std::string> m_open;
};

}  // namespace tessaly::test
