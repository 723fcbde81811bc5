#pragma once
// The one picture shape tessaly reads and writes: a bottom-up Windows bitmap of 630 x 630
// pixels at 24 bits per pixel, pixel data right after a 54-byte header. The masks share it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly {

// Constants of the format. They are fixed numbers of the program, never read from a file.
inline constexpr int kPictureWidth = 630;
inline constexpr int kPictureHeight = 630;
inline constexpr int kBytesPerPixel = 3;                            // blue, green, red
inline constexpr int kRowFill = (-kPictureWidth * kBytesPerPixel) & 3;  // brings a row to a multiple of 4
inline constexpr int kRowLength = kPictureWidth * kBytesPerPixel + kRowFill;
inline constexpr int kHeaderLength = 54;                            // 14-byte file header + 40-byte info header
inline constexpr std::uint32_t kPixelDataSize = std::uint32_t(kRowLength) * kPictureHeight;
inline constexpr std::uint32_t kFileSize = kHeaderLength + kPixelDataSize;

static_assert(kRowFill == 2 && kRowLength == 1892);
static_assert(kPixelDataSize == 1191960 && kFileSize == 1192014);

// The first 54 bytes of a picture file, little-endian fields at fixed offsets.
using PictureHeader = std::array<std::uint8_t, kHeaderLength>;

enum class HeaderVerdict { Accepted, WrongDepth, WrongSize };

// A chosen file must deliver at least this many bytes (up to the end of the depth field) to be
// judged on its own bytes.
inline constexpr std::size_t kMinimumJudgedLength = 30;

// Judges a chosen picture by its depth, then its size; nothing else of the header is looked at.
HeaderVerdict checkPictureHeader(const PictureHeader& header);

// The same judgement for a block of which only the first `delivered` bytes were read from the
// file (the rest zero). A file shorter than kMinimumJudgedLength bytes holds no complete depth and
// is refused as WrongDepth. Zero bytes alone do not give that: a 29-byte file whose byte 28 is 24
// would read as depth 24.
HeaderVerdict checkPictureHeader(const PictureHeader& header, std::size_t delivered);

// The header every output file begins with: exactly the values of a conforming file.
PictureHeader buildOutputHeader();

// Where an input's header says its pixel data begins (bytes 10-13); used only to skip forward.
std::uint32_t declaredPixelDataOffset(const PictureHeader& header);

}  // namespace tessaly
