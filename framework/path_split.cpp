#include "framework/path_split.h"

bool SplitDriveAndDirectory(const char* path, DriveAndDirectory* parts, UINT codePage) {
  *parts = DriveAndDirectory();
  const std::string text = path;

  size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') {  // a drive letter cannot be a lead byte followed by ':'
    parts->drive = text.substr(0, 2);
    start = 2;
  }

  size_t directoryEnd = start;  // one past the last separator
  for (size_t i = start; i < text.size(); ++i) {
    const BYTE c = static_cast<BYTE>(text[i]);
    if (::IsDBCSLeadByteEx(codePage, c) && i + 1 < text.size()) {
      ++i;  // the trail byte belongs to this character
      continue;
    }
    if (c == '\\' || c == '/') directoryEnd = i + 1;
  }

  if (directoryEnd - start > kMaxDirectoryBytes) {
    parts->drive.clear();
    return false;
  }
  parts->directory = text.substr(start, directoryEnd - start);
  return true;
}
