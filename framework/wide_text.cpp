#include "framework/wide_text.h"

std::wstring AfxWideText(const char* text, UINT codePage) {
  if (text == nullptr || text[0] == '\0') return std::wstring();
  const int units = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (units <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(codePage, 0, text, -1, wide.data(), units);
  wide.resize(static_cast<size_t>(units) - 1);  // without the zero
  return wide;
}

std::wstring AfxNamingText(const char* text, const std::string& fileName, UINT nameCodePage) {
  std::wstring shown = AfxWideText(text);
  const size_t at = shown.find(L"%1");
  if (at != std::wstring::npos) shown.replace(at, 2, AfxWideText(fileName, nameCodePage));
  return shown;
}
