#include "winbench/folders.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "winbench/internal.h"

namespace fs = std::filesystem;

namespace winbench {

using internal::Fail;

fs::path FolderFromEnvironment(const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = ::GetEnvironmentVariableW(name, buf, DWORD(std::size(buf)));
  if (n == 0 || n >= std::size(buf)) Fail("environment variable " + Utf8(name) + " is not set");
  return fs::path(WindowsPath(std::wstring(buf, n)));
}

fs::path DistDir() { return FolderFromEnvironment(L"TESSALY_DIST_DIR"); }

fs::path ScreenshotDir() {
  fs::path dir = FolderFromEnvironment(L"TESSALY_SCREENSHOT_DIR");
  fs::create_directories(dir);
  return dir;
}

fs::path FreshWorkDir(const std::wstring& name) {
  fs::path dir = FolderFromEnvironment(L"TESSALY_WORK_DIR") / name;
  // A folder that cannot be emptied (a program started from it still holds its files) is told
  // here, not found out later by what runs from it.
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) Fail("cannot empty " + Utf8(dir.wstring()) + ": " + ec.message());
  fs::create_directories(dir);
  return dir;
}

void CopyDist(const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(DistDir()))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
}

std::vector<std::uint8_t> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + Utf8(path.wstring()));
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) Fail("cannot write " + Utf8(path.wstring()));
}

unsigned LinksOf(const std::filesystem::path& file) {
  HANDLE h = ::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info = {};
  const BOOL known = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  return known ? info.nNumberOfLinks : 0;
}

std::vector<std::wstring> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace winbench
