#pragma once
// The blend run: background and insert mixed pixel by pixel through a grey mask into a new file.
#include <string>

#include "compositor/file_layer.h"
#include "compositor/picture_format.h"

namespace tessaly {

struct ComposeJob {
  std::string backgroundPath;
  std::string maskPath;
  std::string insertPath;
  std::string outputPath;
  PictureHeader header;  // written unchanged at the start of the output
};

// Runs one blend through the given file layer. Returns on success; on failure raises the
// FileError after every file it opened has been closed, in reverse order of opening.
void composePictures(const ComposeJob& job, FileLayer& files);

}  // namespace tessaly
