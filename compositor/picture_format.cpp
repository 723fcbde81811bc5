#include "compositor/picture_format.h"

namespace tessaly {
namespace {

// Offsets of the fields the program writes or looks at.
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kFileSizeOffset = 2;
constexpr std::size_t kDataOffsetOffset = 10;
constexpr std::size_t kInfoSizeOffset = 14;
constexpr std::size_t kWidthOffset = 18;
constexpr std::size_t kHeightOffset = 22;
constexpr std::size_t kPlanesOffset = 26;
constexpr std::size_t kDepthOffset = 28;
constexpr std::size_t kDataSizeOffset = 34;

constexpr std::uint32_t kInfoHeaderLength = 40;
constexpr std::uint16_t kBitsPerPixel = 24;

static_assert(kDepthOffset + 2 == kMinimumJudgedLength);

std::uint16_t get16le(const PictureHeader& h, std::size_t at) {
  return std::uint16_t(h[at] | h[at + 1] << 8);
}

std::uint32_t get32le(const PictureHeader& h, std::size_t at) {
  return std::uint32_t(h[at]) | std::uint32_t(h[at + 1]) << 8 | std::uint32_t(h[at + 2]) << 16 |
         std::uint32_t(h[at + 3]) << 24;
}

void put16le(PictureHeader& h, std::size_t at, std::uint16_t v) {
  h[at] = std::uint8_t(v);
  h[at + 1] = std::uint8_t(v >> 8);
}

void put32le(PictureHeader& h, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) h[at + k] = std::uint8_t(v >> (8 * k));
}

}  // namespace

HeaderVerdict checkPictureHeader(const PictureHeader& header) {
  if (get16le(header, kDepthOffset) != kBitsPerPixel) return HeaderVerdict::WrongDepth;
  // Whole 4-byte values: a top-down picture (height -630) is refused too.
  if (get32le(header, kWidthOffset) != std::uint32_t(kPictureWidth) ||
      get32le(header, kHeightOffset) != std::uint32_t(kPictureHeight))
    return HeaderVerdict::WrongSize;
  return HeaderVerdict::Accepted;
}

HeaderVerdict checkPictureHeader(const PictureHeader& header, std::size_t delivered) {
  if (delivered < kMinimumJudgedLength) return HeaderVerdict::WrongDepth;
  return checkPictureHeader(header);
}

PictureHeader buildOutputHeader() {
  PictureHeader h{};  // reserved fields, compression, resolutions and colour counts stay 0
  // file header
  h[kTypeOffset] = 'B';
  h[kTypeOffset + 1] = 'M';
  put32le(h, kFileSizeOffset, kFileSize);
  put32le(h, kDataOffsetOffset, kHeaderLength);
  // information header
  put32le(h, kInfoSizeOffset, kInfoHeaderLength);
  put32le(h, kWidthOffset, kPictureWidth);
  put32le(h, kHeightOffset, kPictureHeight);
  put16le(h, kPlanesOffset, 1);
  put16le(h, kDepthOffset, kBitsPerPixel);
  put32le(h, kDataSizeOffset, kPixelDataSize);
  return h;
}

std::uint32_t declaredPixelDataOffset(const PictureHeader& header) {
  return get32le(header, kDataOffsetOffset);
}

}  // namespace tessaly
