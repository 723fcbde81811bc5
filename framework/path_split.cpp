#include "framework/path_split.h"

#include "framework/ansi_text.h"

bool SplitDriveAndDirectory(const char* path, DriveAndDirectory* parts, UINT codePage) {
  *parts = DriveAndDirectory();
  const std::string text = path;

  size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') {  // a drive letter cannot be a lead byte followed by ':'
    parts->drive = text.substr(0, 2);
    start = 2;
  }

  size_t directoryEnd = start;  // one past the last separator
  for (size_t i = start; i < text.size(); i += AfxCharBytes(text, i, codePage)) {
    if (AfxCharBytes(text, i, codePage) == 2) continue;  // a double-byte character is no separator
    if (text[i] == '\\' || text[i] == '/') directoryEnd = i + 1;
  }

  if (directoryEnd - start > kMaxDirectoryBytes) {
    parts->drive.clear();
    return false;
  }
  parts->directory = text.substr(start, directoryEnd - start);
  return true;
}
