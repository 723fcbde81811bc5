#pragma once
// Captures as PNG files, written and read by stb's image libraries (Debian's libstb-dev).
#include <filesystem>

#include "winbench/capture.h"

namespace winbench {

// Writes the image as an RGB PNG file; throws BenchError when it cannot.
void SavePng(const Image& image, const std::filesystem::path& path);
// Reads a PNG file back into an image; throws BenchError when it is no PNG the library decodes.
Image LoadPng(const std::filesystem::path& path);

}  // namespace winbench
