// The header check and the output header block.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "files/native_file_layer.h"
#include "compositor/picture_format.h"
#include "literal_compose.h"
#include "little_endian.h"
#include "test_support.h"

namespace tessaly::test {
namespace {

void put16(PictureHeader& h, std::size_t at, std::uint16_t v) { put16le(&h[at], v); }
void put32(PictureHeader& h, std::size_t at, std::uint32_t v) { put32le(&h[at], v); }

struct HeaderCase {
  const char* name;
  std::function<void(PictureHeader&)> change;  // applied to a conforming header
  HeaderVerdict verdict;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCheck, GivesVerdict) {
  PictureHeader h = buildOutputHeader();
  GetParam().change(h);
  EXPECT_EQ(checkPictureHeader(h), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderCheck,
    ::testing::Values(
        HeaderCase{"Conforming", [](PictureHeader&) {}, HeaderVerdict::Accepted},
        HeaderCase{"TypeNotBM", [](PictureHeader& h) { h[0] = 'X'; h[1] = 'Y'; }, HeaderVerdict::Accepted},
        HeaderCase{"OtherFieldsIgnored",
                   [](PictureHeader& h) {
                     put32(h, 2, 7);        // file size
                     put32(h, 10, 138);     // data offset
                     put32(h, 14, 124);     // information header size
                     put16(h, 26, 3);       // planes
                     put32(h, 30, 1);       // compression
                     put32(h, 34, 0);       // pixel data size
                   },
                   HeaderVerdict::Accepted},
        HeaderCase{"Depth32", [](PictureHeader& h) { put16(h, 28, 32); }, HeaderVerdict::WrongDepth},
        HeaderCase{"Depth8Size640x480",
                   [](PictureHeader& h) { put16(h, 28, 8); put32(h, 18, 640); put32(h, 22, 480); },
                   HeaderVerdict::WrongDepth},
        HeaderCase{"DepthHighByteSet", [](PictureHeader& h) { put16(h, 28, 0x0118); }, HeaderVerdict::WrongDepth},
        HeaderCase{"Height629", [](PictureHeader& h) { put32(h, 22, 629); }, HeaderVerdict::WrongSize},
        HeaderCase{"HeightAboveSixteenBits", [](PictureHeader& h) { put32(h, 22, 630 + 0x10000); }, HeaderVerdict::WrongSize},
        HeaderCase{"TopDown", [](PictureHeader& h) { put32(h, 22, std::uint32_t(-630)); }, HeaderVerdict::WrongSize},
        HeaderCase{"Width640", [](PictureHeader& h) { put32(h, 18, 640); }, HeaderVerdict::WrongSize},
        HeaderCase{"WidthHighByteSet", [](PictureHeader& h) { put32(h, 18, 630 | 0x01000000); }, HeaderVerdict::WrongSize}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures as ImageMagick writes them, read as the program reads a chosen file: 54 bytes.
struct PictureCase {
  const char* file;
  HeaderVerdict verdict;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.file; }

class RealPictureCheck : public ::testing::TestWithParam<PictureCase> {};

TEST_P(RealPictureCheck, GivesVerdict) {
  const Bytes bytes = picture(GetParam().file);
  ASSERT_GE(bytes.size(), std::size_t(kHeaderLength));
  PictureHeader h;
  std::copy_n(bytes.begin(), kHeaderLength, h.begin());
  EXPECT_EQ(checkPictureHeader(h, h.size()), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, RealPictureCheck,
                         ::testing::Values(PictureCase{"rose.bmp", HeaderVerdict::Accepted},
                                           PictureCase{"rose-v5.bmp", HeaderVerdict::Accepted},  // data at 138
                                           PictureCase{"rose-32.bmp", HeaderVerdict::WrongDepth},
                                           PictureCase{"rose-8.bmp", HeaderVerdict::WrongDepth},
                                           PictureCase{"logo.bmp", HeaderVerdict::WrongSize}),  // 640 x 480
                         [](const auto& info) {
                           std::string n = info.param.file;
                           for (char& c : n)
                             if (c == '.' || c == '-') c = '_';
                           return n;
                         });

// A chosen file shorter than 30 bytes holds no whole depth field: refused as WrongDepth, even when
// the bytes it has are those of a conforming picture. From 30 bytes on it is judged on its own.
class ShortFileCheck : public FolderTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ShortFileCheck, JudgesWhatWasDelivered) {
  const std::size_t length = GetParam();
  const PictureHeader conforming = buildOutputHeader();
  const std::string file = put("short.bmp", Bytes(conforming.begin(), conforming.begin() + length));

  NativeFileLayer files;
  std::unique_ptr<File> f = files.openForReading(file);
  PictureHeader h{};
  const std::size_t delivered = f->read(h.data(), h.size());
  f->close();
  ASSERT_EQ(delivered, length);
  EXPECT_EQ(checkPictureHeader(h, delivered),
            length < kMinimumJudgedLength ? HeaderVerdict::WrongDepth : HeaderVerdict::Accepted);
}

// 29 bytes end inside the depth field, on its low byte 24.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortFileCheck, ::testing::Values(0, 1, 18, 28, 29, 30, 53, 54));

TEST(OutputHeader, HoldsTheValuesOfAConformingFile) {
  // The literal reading states the bytes field by field.
  EXPECT_TRUE(buildOutputHeader() == kLiteralOutputHeader);
  const PictureHeader h = buildOutputHeader();
  EXPECT_EQ(declaredPixelDataOffset(h), 54u);
}

class OutputFile : public FolderTest {};

// The header followed by 630 rows of 1,892 bytes is a bitmap that ImageMagick reads as 630 x 630
// at 8 bits in each of three colour channels.
TEST_F(OutputFile, IsReadByImageMagickAs630By630At24Bits) {
  const PictureHeader h = buildOutputHeader();
  Bytes file(h.begin(), h.end());
  for (int row = 0; row < kPictureHeight; ++row)
    for (int k = 0; k < kRowLength; ++k) file.push_back(std::uint8_t(row * 7 + k * 13));
  const std::string name = put("out.bmp", file);
  ASSERT_EQ(std::filesystem::file_size(name), 1192014u);

  const std::string command = "identify -format '%w %h %z %[channels] %r' '" + name + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  char text[256] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, pipe.get());
  EXPECT_EQ(std::string(text, n), "630 630 8 srgb DirectClass sRGB ");
}

}  // namespace
}  // namespace tessaly::test
