#include "framework/ansi_path.h"

#include <algorithm>
#include <vector>

namespace {

bool IsUtf8(UINT codePage) { return codePage == CP_UTF8 || (codePage == CP_ACP && ::GetACP() == CP_UTF8); }

}  // namespace

const wchar_t* AfxUnrepresentableMark(UINT codePage) { return IsUtf8(codePage) ? L"\uFFFD" : L"?"; }

AnsiPath AfxAnsiPath(const wchar_t* wide, size_t length, UINT codePage) {
  AnsiPath result;
  if (length == 0) return result;
  const int wideLength = static_cast<int>(length);  // at most kLongestWidePath from the callers

  // No best-fit mapping: a character without its own code becomes the default character, and
  // says so. UTF-8 has a code for every character and takes neither the flag nor a default.
  const bool utf8 = IsUtf8(codePage);
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = utf8 ? nullptr : "?";
  BOOL usedDefault = FALSE;
  BOOL* pUsedDefault = utf8 ? nullptr : &usedDefault;
  const int bytes = ::WideCharToMultiByte(codePage, flags, wide, wideLength, nullptr, 0, defaultChar, pUsedDefault);
  if (bytes <= 0) {
    result.fit = AnsiPathFit::unrepresentable;
    return result;
  }
  result.text.resize(static_cast<size_t>(bytes));
  ::WideCharToMultiByte(codePage, flags, wide, wideLength, result.text.data(), bytes, defaultChar, pUsedDefault);

  // Read back, the text must give the very same name: nothing lost on the way.
  std::vector<wchar_t> back(length + 1);
  const int backLength =
      ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, result.text.data(), bytes, back.data(), wideLength + 1);
  const bool same = !usedDefault && backLength == wideLength && std::equal(wide, wide + length, back.data());

  if (!same)
    result.fit = AnsiPathFit::unrepresentable;
  else if (result.text.size() >= MAX_PATH)
    result.fit = AnsiPathFit::tooLong;
  else
    result.fit = AnsiPathFit::fits;
  return result;
}

AnsiPath AfxAnsiPathFromBuffer(const wchar_t* buffer, size_t capacity, UINT codePage) {
  size_t length = 0;
  while (length < capacity && buffer[length] != L'\0') ++length;
  AnsiPath result = AfxAnsiPath(buffer, length, codePage);
  if (length == capacity) result.fit = AnsiPathFit::tooLong;  // no terminator: the name was cut
  return result;
}

namespace {

// The module's file name as the system writes it into a buffer of kLongestWidePath units, and in
// *length the units it wrote: 0 where it gives none, the whole buffer where it had to cut the name.
std::vector<wchar_t> ModuleFileName(HMODULE hModule, DWORD* length) {
  std::vector<wchar_t> path(kLongestWidePath);
  *length = ::GetModuleFileNameW(hModule, path.data(), kLongestWidePath);
  return path;
}

}  // namespace

std::wstring AfxGetModulePathW(HMODULE hModule) {
  DWORD length = 0;
  const std::vector<wchar_t> path = ModuleFileName(hModule, &length);
  if (length == 0 || length >= kLongestWidePath) return std::wstring();
  return std::wstring(path.data(), length);
}

AnsiPath AfxGetModulePath(HMODULE hModule) {
  DWORD length = 0;
  const std::vector<wchar_t> path = ModuleFileName(hModule, &length);
  if (length == 0) return AnsiPath{};
  // A length that fills the buffer is a cut name, whatever the system's last error says.
  return AfxAnsiPathFromBuffer(path.data(), length < kLongestWidePath ? length + 1 : length);
}
