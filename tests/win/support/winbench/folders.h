#pragma once
// The folders a test run names through the environment, and whole files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace winbench {

// A path as the build names it, as a program under Wine reaches it: Wine shows the Unix root as
// drive Z:, so /a/b becomes Z:\a\b. A Windows path is returned as it is. (Inline: the Windows
// benchmarks use it without the rest of the bench.)
inline std::wstring WindowsPath(std::wstring path) {
  if (!path.empty() && path.front() == L'/') {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = L"Z:" + path;
  }
  return path;
}

// The folder that the environment variable name gives (set by the test run, a build path).
std::filesystem::path FolderFromEnvironment(const wchar_t* name);

// The folder of the program under test (dist/win64), from TESSALY_DIST_DIR.
std::filesystem::path DistDir();
// The build folder's screenshots/ (created on demand), from TESSALY_SCREENSHOT_DIR.
std::filesystem::path ScreenshotDir();
// A fresh, empty folder for one test: <TESSALY_WORK_DIR>/<name>, emptied first.
std::filesystem::path FreshWorkDir(const std::wstring& name);
// Copies every file of dist/win64 into dir (created if needed).
void CopyDist(const std::filesystem::path& dir);

// Whole files.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// The number of names of a file (its hard links), as the system reports them; 0 where it cannot be
// opened.
unsigned LinksOf(const std::filesystem::path& file);
// The names of the entries of folder, sorted.
std::vector<std::wstring> NamesIn(const std::filesystem::path& folder);
// The content of an output that was there before a save: what a kept output still holds.
inline const std::vector<std::uint8_t> kOldContent = {'o', 'l', 'd'};

}  // namespace winbench
