#include "winbench/png.h"

#include <cstdint>
#include <memory>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "winbench/folders.h"
#include "winbench/internal.h"

namespace winbench {

using internal::Fail;

void SavePng(const Image& image, const std::filesystem::path& path) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (std::uint32_t c : image.pixels) {
    rgb.push_back(std::uint8_t(Red(c)));
    rgb.push_back(std::uint8_t(Green(c)));
    rgb.push_back(std::uint8_t(Blue(c)));
  }
  // Encoded into memory, then written through the wide-path file helper: the library's own
  // file names are narrow.
  std::vector<std::uint8_t> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 3, rgb.data(), image.width * 3))
    Fail("cannot encode a " + std::to_string(image.width) + " x " + std::to_string(image.height) + " PNG");
  WriteFileBytes(path, png);
}

Image LoadPng(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> file = ReadFileBytes(path);
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 3), stbi_image_free);
  if (!rgb) Fail(Utf8(path.wstring()) + " is not a PNG that can be read: " + stbi_failure_reason());
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.resize(std::size_t(w) * h);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = std::uint32_t(rgb.get()[3 * i]) << 16 | std::uint32_t(rgb.get()[3 * i + 1]) << 8 |
                      rgb.get()[3 * i + 2];
  return image;
}

}  // namespace winbench
