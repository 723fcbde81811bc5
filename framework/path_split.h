#pragma once
// Splitting a path into its drive and directory, as ANSI text of a given code page.
#include <windows.h>

#include <string>

// The longest directory part that is kept, in bytes (the run time's limit, without the zero).
inline constexpr size_t kMaxDirectoryBytes = 255;

struct DriveAndDirectory {
  std::string drive;      // "C:" when the second byte is a colon, else empty
  std::string directory;  // up to and including the last backslash or slash, e.g. "\Tools\"
};

// A second byte of a double-byte character is never taken for a separator, even where its value
// is that of a backslash (as in ソ or 表 of code page 932). Returns false, with both parts empty,
// where the directory part would be longer than kMaxDirectoryBytes: the path is never cut.
bool SplitDriveAndDirectory(const char* path, DriveAndDirectory* parts, UINT codePage = CP_ACP);
