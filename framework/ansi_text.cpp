#include "framework/ansi_text.h"

std::size_t AfxCharBytes(const std::string& text, std::size_t i, UINT codePage) {
  return ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

std::string BreakLongRuns(const std::string& name, UINT codePage) {
  std::string shown;
  std::size_t runStart = 0;                       // where the current run starts in shown
  std::size_t afterBackslash = std::string::npos;  // just after the run's last backslash in shown
  for (std::size_t i = 0; i < name.size(); i += AfxCharBytes(name, i, codePage)) {
    const char c = name[i];
    if (AfxCharBytes(name, i, codePage) == 2) {
      shown.append(name, i, 2);
    } else if (c == ' ') {
      shown.push_back(c);
    } else {
      if (shown.size() - runStart == kLongestRun) {
        const bool nearEnd = afterBackslash != std::string::npos && afterBackslash > runStart + kLongestRun / 2;
        const std::size_t at = nearEnd ? afterBackslash : shown.size();
        shown.insert(at, 1, '\n');
        runStart = at + 1;
        afterBackslash = std::string::npos;
      }
      shown.push_back(c);
      if (c == '\\') afterBackslash = shown.size();
      continue;
    }
    runStart = shown.size();  // a double-byte character or a space ends the run
    afterBackslash = std::string::npos;
  }
  return shown;
}
