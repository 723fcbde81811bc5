#include "framework/cfile_layer.h"

#include <climits>

#include "framework/file.h"
#include "framework/file_replace.h"
#include "framework/wide_text.h"

using tessaly::FileErrorCause;

namespace {

UINT ChunkOf(std::size_t count) { return static_cast<UINT>(count < UINT_MAX ? count : UINT_MAX); }

// An input, opened for reading only: a write is refused as the system refuses one through a
// handle that may only read.
class CFileStream : public tessaly::File {
public:
  CFileStream(const std::string& path, UINT openFlags) : m_path(path), m_file(path.c_str(), openFlags) {}

  std::size_t read(void* buffer, std::size_t count) override { return m_file.Read(buffer, ChunkOf(count)); }
  void write(const void*, std::size_t) override { CFileException::ThrowOsError(ERROR_ACCESS_DENIED, m_path); }
  std::uint64_t length() override { return m_file.GetLength(); }
  void close() override { m_file.Close(); }

private:
  std::string m_path;
  CFile m_file;  // closes itself, without raising, when destroyed open
};

// The output's replacement: the save of framework/file_replace.h, whose failures name the output
// by the name the user chose.
class CFileReplacement : public tessaly::Replacement {
public:
  CFileReplacement(const std::wstring& targetPath, const std::string& targetName) {
    m_save.Begin(targetPath, targetName);
  }

  std::size_t read(void*, std::size_t) override { CFileException::ThrowOsError(ERROR_ACCESS_DENIED); }
  void write(const void* data, std::size_t count) override { m_save.Write(data, ChunkOf(count)); }
  std::uint64_t length() override { return m_save.Length(); }
  void reserve(std::uint64_t length) override { m_save.Reserve(length); }
  void close() override { m_save.Close(); }
  void putInPlace() override { m_save.Commit(); }
  tessaly::SaveRemains abandon() noexcept override { return m_save.Abandon(); }
  bool inPlace() const override { return m_save.InPlace(); }

private:
  CFileSave m_save;  // destroyed before Commit: cleans up
};

// The full UTF-16 form of a path held in the ANSI code page.
std::wstring FullWidePath(const std::string& path) {
  const std::wstring wide = AfxWideText(path, CP_ACP);
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
  full.resize(length < needed ? length : 0);
  return full.empty() ? wide : full;
}

}  // namespace

std::unique_ptr<tessaly::File> CFileLayer::openForReading(const std::string& path) {
  return std::make_unique<CFileStream>(path, CFile::modeRead | CFile::shareExclusive);
}

void CFileLayer::requireWritable(const std::string& path) {
  // Opened existing, for writing, exclusively: nothing is created or truncated.
  CFile file;
  CFileException error(FileErrorCause::generic, 0, std::string());
  if (file.Open(path.c_str(), CFile::modeWrite | CFile::shareExclusive, &error)) {
    file.Abort();
    return;
  }
  if (error.osError() == ERROR_FILE_NOT_FOUND) return;  // a new file: nothing stands in the way
  // Nothing was written: a file that is there under that name is as it was, and the report says so.
  const DWORD attributes = ::GetFileAttributesW(FullWidePath(path).c_str());
  if (error.cause() != FileErrorCause::notAFile && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    error.setOutputKept();
  throw error;
}

std::unique_ptr<tessaly::Replacement> CFileLayer::createReplacement(const std::string& path) {
  return std::make_unique<CFileReplacement>(FullWidePath(path), path);
}
