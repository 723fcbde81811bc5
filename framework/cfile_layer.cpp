#include "framework/cfile_layer.h"

#include <climits>

#include "framework/file.h"

namespace {

class CFileStream : public tessaly::File {
public:
  CFileStream(const std::string& path, UINT openFlags) : m_file(path.c_str(), openFlags) {}

  std::size_t read(void* buffer, std::size_t count) override {
    return m_file.Read(buffer, static_cast<UINT>(count < UINT_MAX ? count : UINT_MAX));
  }
  void write(const void* data, std::size_t count) override {
    m_file.Write(data, static_cast<UINT>(count));
  }
  std::uint64_t length() override { return m_file.GetLength(); }
  void close() override { m_file.Close(); }

private:
  CFile m_file;  // closes itself, without raising, when destroyed open
};

}  // namespace

std::unique_ptr<tessaly::File> CFileLayer::openForReading(const std::string& path) {
  return std::make_unique<CFileStream>(path, CFile::modeRead | CFile::shareExclusive);
}

std::unique_ptr<tessaly::File> CFileLayer::createForWriting(const std::string& path) {
  return std::make_unique<CFileStream>(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
}
