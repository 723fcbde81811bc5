#pragma once
// The arithmetic of the blend: one output byte from a background byte, an insert byte and the
// mask value of their pixel, and a whole row of them.
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>

#include "compositor/picture_format.h"

namespace tessaly {

// Every product and the sum are rounded to double on their own. Wider intermediates (the x87
// unit) would change results: 32-bit x86 builds must do floating point in SSE2.
static_assert(FLT_EVAL_METHOD == 0, "build with -msse2 -mfpmath=sse on 32-bit x86");

// K: the double nearest to 1/255, just below it; 255 x K rounds to exactly 1.0.
inline constexpr std::uint64_t kBlendKBits = 0x3F70101010101010;
inline constexpr double kBlendK = std::bit_cast<double>(kBlendKBits);
static_assert(kBlendK == 1.0 / 255.0 && 255 * kBlendK == 1.0);

// The weights of a pixel whose mask value is m: background m x K, insert (255 - m) x K.
inline constexpr std::array<double, 256> kBackgroundWeights = [] {
  std::array<double, 256> w{};
  for (int m = 0; m < 256; ++m) w[m] = double(m) * kBlendK;
  return w;
}();
inline constexpr std::array<double, 256> kInsertWeights = [] {
  std::array<double, 256> w{};
  for (int m = 0; m < 256; ++m) w[m] = double(255 - m) * kBlendK;
  return w;
}();

// One output byte: b x wBg + i x wIns, each product and the sum rounded to double (the build
// has -ffp-contract=off, so no fused multiply-add), truncated toward zero.
inline std::uint8_t blendByte(std::uint8_t b, std::uint8_t i, double wBg, double wIns) {
  const double fromBackground = double(b) * wBg;
  const double fromInsert = double(i) * wIns;
  const double sum = fromBackground + fromInsert;
  return std::uint8_t(int(sum));
}

inline std::uint8_t blendByte(std::uint8_t b, std::uint8_t i, std::uint8_t m) {
  return blendByte(b, i, kBackgroundWeights[m], kInsertWeights[m]);
}

// Blends one row of kRowLength bytes: each of the 630 pixels from the background, mask and insert
// rows through the blue byte of its mask pixel, then the background's row fill copied. The result
// equals blendByte for every byte. The four rows may lie anywhere; output must not overlap inputs.
void blendRow(const std::uint8_t* background, const std::uint8_t* mask, const std::uint8_t* insert,
              std::uint8_t* output);

}  // namespace tessaly
