// mkmask OUTDIR LARGE MEDIUM SMALL: writes the three mask files, under the names given (the build
// gives those of tessaly.names), into OUTDIR.
//
// Each is a 630 x 630 grey picture in the program's fixed layout (blue = green = red): 0, where the
// insert shows, inside a disc around the centre; 255, where the background shows, outside it; a
// smooth ramp across the disc's edge. The number in a mask's name is the disc's diameter in per
// cent of half the picture's side (m170.dat: 535.5 pixels), so the names say it and nothing else.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "compositor/picture_format.h"

namespace {

constexpr double kEdgeWidth = 40.0;  // pixels from fully insert to fully background

// The number in a mask's name (m170.dat: 170), or 0 where it has none.
int percentOf(const std::string& name) {
  const size_t first = name.find_first_of("0123456789");
  if (first == std::string::npos) return 0;
  return std::stoi(name.substr(first));
}

// The mask value at a distance from the centre, for a disc of the given radius.
unsigned char valueAt(double distance, double radius) {
  const double t = (distance - (radius - kEdgeWidth / 2)) / kEdgeWidth;
  if (t <= 0) return 0;
  if (t >= 1) return 255;
  const double smooth = t * t * (3 - 2 * t);
  return static_cast<unsigned char>(std::lround(255 * smooth));
}

bool writeMask(const std::string& path, int percent) {
  using namespace tessaly;
  const double radius = kPictureWidth / 2.0 * percent / 100.0 / 2.0;
  const double centre = (kPictureWidth - 1) / 2.0;

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const PictureHeader header = buildOutputHeader();
  bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
  std::vector<unsigned char> row(kRowLength, 0);  // the row fill stays 0
  for (int y = 0; ok && y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const unsigned char v = valueAt(std::hypot(x - centre, y - centre), radius);
      for (int k = 0; k < kBytesPerPixel; ++k) row[x * kBytesPerPixel + k] = v;
    }
    ok = std::fwrite(row.data(), 1, row.size(), out) == row.size();
  }
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: mkmask OUTDIR LARGE MEDIUM SMALL\n");
    return 2;
  }
  for (int size = 0; size < 3; ++size) {
    const std::string name = argv[2 + size];
    const int percent = percentOf(name);
    if (percent <= 0) {
      std::fprintf(stderr, "mkmask: the mask name %s holds no size in per cent\n", name.c_str());
      return 2;
    }
    const std::string path = std::string(argv[1]) + "/" + name;
    if (!writeMask(path, percent)) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
