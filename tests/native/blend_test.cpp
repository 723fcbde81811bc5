// The blend arithmetic, per byte and through the row blend that the run uses.
#include <gtest/gtest.h>

#include <cstring>

#include "compositor/blend.h"
#include "test_support.h"

namespace tessaly::test {
namespace {

TEST(BlendConstant, IsTheDoubleJustBelowOneOver255) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(kBlendK), 0x3F70101010101010u);
  EXPECT_LT(kBlendK * 255.0L, 1.0L);  // exactly, in long double
  EXPECT_EQ(kBlendK * 255.0, 1.0);
}

// All 16,777,216 combinations of m, b and i, each through blendRow (rows of 630 pixels of one mask
// value, the pairs (b, i) laid out along them) and through blendByte: the two agree everywhere;
// against floor((m b + (255 - m) i) / 255) the result is exactly one less in 24,742 combinations
// and never more; m = 255 gives b and m = 0 gives i.
TEST(BlendSweep, MatchesTheIntegerBlendButFor24742CasesOneLess) {
  constexpr int kPixelBytes = kPictureWidth * kBytesPerPixel;
  Bytes background(kRowLength), mask(kRowLength), insert(kRowLength), output(kRowLength);
  long oneLess = 0, otherwise = 0, rowDisagrees = 0, edgeWrong = 0;
  for (int m = 0; m < 256; ++m) {
    for (int start = 0; start < 65536; start += kPixelBytes) {
      const int count = std::min(kPixelBytes, 65536 - start);
      for (int j = 0; j < kPixelBytes; ++j) {
        const int pair = (start + j) & 0xFFFF;
        background[j] = std::uint8_t(pair & 0xFF);
        insert[j] = std::uint8_t(pair >> 8);
        mask[j] = j % 3 == 0 ? std::uint8_t(m) : std::uint8_t(~m);  // green and red must not count
      }
      blendRow(background.data(), mask.data(), insert.data(), output.data());
      for (int j = 0; j < count; ++j) {
        const int b = background[j], i = insert[j];
        const int exact = (m * b + (255 - m) * i) / 255;
        const int byByte = blendByte(std::uint8_t(b), std::uint8_t(i), std::uint8_t(m));
        if (output[j] != byByte) ++rowDisagrees;
        if (byByte == exact - 1) ++oneLess;
        else if (byByte != exact) ++otherwise;
        if ((m == 255 && byByte != b) || (m == 0 && byByte != i)) ++edgeWrong;
      }
    }
  }
  EXPECT_EQ(rowDisagrees, 0);
  EXPECT_EQ(oneLess, 24742);
  EXPECT_EQ(otherwise, 0);
  EXPECT_EQ(edgeWrong, 0);
}

struct NamedValue {
  int m, b, i, out;
};

void PrintTo(const NamedValue& v, std::ostream* os) {
  *os << "m " << v.m << ", b " << v.b << ", i " << v.i << " gives " << v.out;
}

class BlendValue : public ::testing::TestWithParam<NamedValue> {};

TEST_P(BlendValue, GivesIt) {
  const NamedValue v = GetParam();
  EXPECT_EQ(blendByte(std::uint8_t(v.b), std::uint8_t(v.i), std::uint8_t(v.m)), v.out);
  // The same in every channel of every pixel of a row.
  Bytes background(kRowLength, std::uint8_t(v.b)), insert(kRowLength, std::uint8_t(v.i));
  Bytes mask(kRowLength, std::uint8_t(v.m)), output(kRowLength);
  blendRow(background.data(), mask.data(), insert.data(), output.data());
  for (int j = 0; j < kPictureWidth * kBytesPerPixel; ++j) ASSERT_EQ(output[j], v.out) << "byte " << j;
}

INSTANTIATE_TEST_SUITE_P(Named, BlendValue,
                         ::testing::Values(NamedValue{128, 255, 0, 128},
                                           NamedValue{33, 85, 0, 10},  // the double sum lies just below 11
                                           NamedValue{4, 3, 3, 2},     // equal bytes can come out lower
                                           NamedValue{255, 200, 17, 200}, NamedValue{0, 200, 17, 17}));

TEST(BlendRow, CopiesTheBackgroundsRowFill) {
  Bytes background(kRowLength, 10), insert(kRowLength, 20), mask(kRowLength, 0), output(kRowLength);
  background[kRowLength - 2] = 0xAB;
  background[kRowLength - 1] = 0xCD;
  insert[kRowLength - 2] = insert[kRowLength - 1] = 0x11;
  mask[kRowLength - 2] = mask[kRowLength - 1] = 0x22;
  blendRow(background.data(), mask.data(), insert.data(), output.data());
  EXPECT_EQ(output[kRowLength - 3], 20);
  EXPECT_EQ(output[kRowLength - 2], 0xAB);
  EXPECT_EQ(output[kRowLength - 1], 0xCD);
}

}  // namespace
}  // namespace tessaly::test
