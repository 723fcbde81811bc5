// How blendRow is fast and still gives blendByte's result for every byte.
//
// With N = m x b + (255 - m) x i (an integer, at most 255 x 255), the exact value of the blend is
// N / 255. Each of K, the two weights, the two products and the sum carries one rounding of at most
// 2^-53 relative, so the double sum lies within 255 x 5 x 2^-53 (below 1.5e-13) of N / 255.
//  - If N is not a multiple of 255, N / 255 is at least 1/255 away from every integer, and the sum
//    truncates to floor(N / 255): an integer division gives the byte.
//  - If m is 0 or 255, one weight is 0 and the other exactly 1.0: the byte is i or b, again N / 255.
//  - Otherwise (N = 255 q, m from 1 to 254) the sum may fall just below q and truncate to q - 1;
//    those bytes, about one in 255 of a mask's soft edge, are computed by blendByte itself.
// The native tests compare blendRow with blendByte over all 16,777,216 combinations of m, b and i.
#include "compositor/blend.h"

#include <cstring>

namespace tessaly {
namespace {

constexpr int kRowPixelBytes = kPictureWidth * kBytesPerPixel;  // 1,890: the row without its fill
constexpr int kGroup = 16 * kBytesPerPixel;                      // 16 pixels, 48 bytes
constexpr int kGroups = (kRowPixelBytes + kGroup - 1) / kGroup;
constexpr int kLead = 16;  // room before the mask copy: the spreading below looks 2 bytes back

// Byte patterns of a group of 16 pixels: which bytes are blue, green, red.
struct ChannelPatterns {
  std::uint8_t blue[kGroup], green[kGroup], red[kGroup];
};
constexpr ChannelPatterns kChannels = [] {
  ChannelPatterns p{};
  for (int k = 0; k < kGroup; ++k) {
    p.blue[k] = k % 3 == 0 ? 0xFF : 0;
    p.green[k] = k % 3 == 1 ? 0xFF : 0;
    p.red[k] = k % 3 == 2 ? 0xFF : 0;
  }
  return p;
}();

}  // namespace

void blendRow(const std::uint8_t* background, const std::uint8_t* mask, const std::uint8_t* insert,
              std::uint8_t* output) {
  // The mask value of every byte: each pixel's blue byte spread over its green and red bytes.
  alignas(16) std::uint8_t maskCopy[kLead + kGroups * kGroup] = {};
  alignas(16) std::uint8_t weight[kGroups * kGroup];
  std::memcpy(maskCopy + kLead, mask, kRowPixelBytes);
  const std::uint8_t* m = maskCopy + kLead;
  for (int g = 0; g < kGroups * kGroup; g += kGroup)
    for (int k = 0; k < kGroup; ++k)
      weight[g + k] = std::uint8_t((m[g + k] & kChannels.blue[k]) | (m[g + k - 1] & kChannels.green[k]) |
                                   (m[g + k - 2] & kChannels.red[k]));

  // Integer division wherever it is exact; mark the bytes where it may not be.
  alignas(16) std::uint8_t doubtful[kGroups * kGroup] = {};
  std::uint8_t anyDoubtful = 0;
  for (int j = 0; j < kRowPixelBytes; ++j) {
    const std::uint16_t w = weight[j];
    const std::uint16_t n = std::uint16_t(std::uint16_t(background[j] * w) +
                                          std::uint16_t(insert[j] * std::uint16_t(255 - w)));
    const std::uint16_t q = n / 255;
    const std::uint16_t r = n % 255;
    output[j] = std::uint8_t(q);
    const std::uint8_t d = std::uint8_t((r == 0) & (std::uint8_t(weight[j] - 1) < 254));
    doubtful[j] = d;
    anyDoubtful |= d;
  }

  if (anyDoubtful) {
    for (int j = 0; j < kRowPixelBytes; j += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, doubtful + j, sizeof eight);
      if (eight == 0) continue;
      for (int k = j; k < j + 8 && k < kRowPixelBytes; ++k)
        if (doubtful[k]) output[k] = blendByte(background[k], insert[k], weight[k]);
    }
  }

  // The output's row fill is a copy of the background's.
  std::memcpy(output + kRowPixelBytes, background + kRowPixelBytes, kRowFill);
}

}  // namespace tessaly
