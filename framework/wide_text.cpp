#include "framework/wide_text.h"

#include "framework/text_characters.h"

namespace {

// Whether the message box breaks a line next to c by itself, as it does between the characters
// of East Asian scripts: Hangul, CJK symbols and ideographs, kana, full-width forms.
bool BreaksOnItsOwn(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A name too long to show whole: its beginning and its end, each of whole characters as a reader
// sees them (text_characters.h), at most kLongestShownName / 2 units each. A character across
// either cut is left out whole.
std::wstring Shortened(const std::wstring& name) {
  const std::size_t keep = kLongestShownName / 2;
  std::size_t head = 0, tail = name.size();
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t end = at + AfxCharacterUnits(name, at);
    if (end <= keep) head = end;
    if (at >= name.size() - keep) {
      tail = at;
      break;
    }
    at = end;
  }
  return name.substr(0, head) + L"\u2026" + name.substr(tail);
}

}  // namespace

std::wstring AfxWideText(const char* text, UINT codePage) {
  if (text == nullptr || text[0] == '\0') return std::wstring();
  const int units = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (units <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(codePage, 0, text, -1, wide.data(), units);
  wide.resize(static_cast<size_t>(units) - 1);  // without the zero
  return wide;
}

std::wstring AfxMessageName(const std::string& name, UINT nameCodePage) {
  std::wstring wide = AfxWideText(name, nameCodePage);
  if (wide.size() > kLongestShownName) wide = Shortened(wide);

  // Lengths are counted in characters as a reader sees them; a break falls only between two.
  std::wstring shown;
  std::size_t run = 0;             // characters of the run that the current line ends with
  std::size_t runToBackslash = 0;  // of them, those up to its last backslash (0: none)
  std::size_t afterBackslash = 0;  // where that backslash's character ends in shown
  for (std::size_t i = 0; i < wide.size();) {
    const std::size_t units = AfxCharacterUnits(wide, i);
    const char32_t c = AfxCodePointAt(wide, i);  // the character's first code point tells its kind
    if (c == U' ' || BreaksOnItsOwn(c)) {
      run = runToBackslash = 0;  // the box may break here: the run ends
    } else {
      if (run == kLongestRun) {
        if (runToBackslash > kLongestRun / 2) {  // the break after the backslash
          shown.insert(afterBackslash, 1, L'\n');
          run -= runToBackslash;
        } else {
          shown.push_back(L'\n');
          run = 0;
        }
        runToBackslash = 0;
      }
      ++run;
      if (c == U'\\') {
        runToBackslash = run;
        afterBackslash = shown.size() + units;
      }
    }
    shown.append(wide, i, units);
    i += units;
  }
  return shown;
}

std::wstring AfxNamingText(const char* text, const std::string& fileName, UINT nameCodePage,
                           const std::wstring& second) {
  std::wstring shown = AfxWideText(text);
  const size_t secondAt = shown.find(L"%2");
  if (secondAt != std::wstring::npos) shown.replace(secondAt, 2, second);
  const size_t at = shown.find(L"%1");
  if (at != std::wstring::npos) shown.replace(at, 2, AfxMessageName(fileName, nameCodePage));
  return shown;
}
