#pragma once
// The blend run read literally: every pixel its own 3-byte read from each input and 3-byte write,
// every row fill its own 2-byte reads and write, the arithmetic written out here. The one
// reference of the tests, native and under Wine: composePictures is compared with it, and so is
// the file that tessaly.exe writes. Also the slow end of the benchmarks. Inputs are read with
// their pixels at byte 54.
#include <cstdint>
#include <vector>

#include "compositor/compose.h"

namespace tessaly::test {

// The 54 bytes a conforming output begins with, written out byte by byte.
inline constexpr PictureHeader kLiteralOutputHeader = {
    'B', 'M', 0x4E, 0x30, 0x12, 0x00,    // file size 1,192,014
    0, 0, 0, 0,                          // reserved
    54, 0, 0, 0,                         // data offset
    40, 0, 0, 0,                         // information header size
    0x76, 0x02, 0, 0, 0x76, 0x02, 0, 0,  // 630 x 630
    1, 0, 24, 0,                         // planes, bits per pixel
    0, 0, 0, 0,                          // compression
    0x18, 0x30, 0x12, 0x00,              // pixel data size 1,191,960
    0, 0, 0, 0, 0, 0, 0, 0,              // resolutions
    0, 0, 0, 0, 0, 0, 0, 0};             // colours used, important colours

void composeLiterally(const ComposeJob& job, FileLayer& files);

// The whole file the literal reading writes for these inputs, held in memory, beginning with
// kLiteralOutputHeader.
std::vector<std::uint8_t> composeLiterally(const std::vector<std::uint8_t>& background,
                                           const std::vector<std::uint8_t>& mask,
                                           const std::vector<std::uint8_t>& insert);

}  // namespace tessaly::test
