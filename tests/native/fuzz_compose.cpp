// libFuzzer target: the header check on any bytes, and a blend run on three inputs built from the
// fuzzer's bytes (any header, any declared data offset, any length), held in memory.
//
// What must hold: the check's verdict follows depth, then size; a run either succeeds with a full
// output that matches the per-byte formula on each input's pixels from its declared offset, or
// refuses the first of background and insert whose header the check refuses, or fails with an end
// of file naming an input too short for its pixels; nothing stays open, and a run that does not
// succeed leaves no output: every refusal comes before the output is created. The run writes
// beside the output or, as the fuzzer chooses, into it in place.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/compose.h"
#include "little_endian.h"
#include "memory_file_layer.h"

using namespace tessaly;
using tessaly::test::MemoryFileLayer;
using tessaly::test::get32le;
using tessaly::test::put32le;

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_compose: %s\n", what);
    std::abort();
  }
}

void fuzzHeaderCheck(const std::uint8_t* data, std::size_t size) {
  PictureHeader h{};
  const std::size_t delivered = std::min(size, h.size());
  std::memcpy(h.data(), data, delivered);
  const HeaderVerdict verdict = checkPictureHeader(h, delivered);
  const bool depthOk = delivered >= 30 && h[28] == 24 && h[29] == 0;
  const bool sizeOk = get32le(&h[18]) == 630 && get32le(&h[22]) == 630;
  check(verdict == (!depthOk  ? HeaderVerdict::WrongDepth
                    : !sizeOk ? HeaderVerdict::WrongSize
                              : HeaderVerdict::Accepted),
        "header verdict");
}

struct Input {
  std::string name;
  std::vector<unsigned char> bytes;
  std::size_t dataStart = 0;  // where its pixels begin
};

// How one input is made, chosen by the fuzzer before any header byte is taken (the provider takes
// these from the back of the data, the headers from the front), so that a few bytes already steer.
struct Shape {
  bool fullLength;       // otherwise cut anywhere before the end of its pixels
  bool conforming;       // depth and size fields of a picture the check accepts, otherwise as given
  bool ownOffset;        // otherwise whatever offset the header bytes give
  bool flat;             // pixels all one value, otherwise noise
  std::uint32_t offset;  // 0 to 300, with ownOffset
  std::uint32_t cut;     // a fraction of the needed length, 0 to 2^32 - 1
  std::uint32_t seed;
};

Shape chooseShape(FuzzedDataProvider& fuzz) {
  const std::uint8_t kind = fuzz.ConsumeIntegral<std::uint8_t>();
  return {(kind & 1) != 0, (kind & 8) == 0, (kind & 2) != 0, (kind & 4) != 0, fuzz.ConsumeIntegralInRange<std::uint32_t>(0, 300),
          fuzz.ConsumeIntegral<std::uint32_t>(), fuzz.ConsumeIntegral<std::uint32_t>()};
}

Input makeInput(FuzzedDataProvider& fuzz, const Shape& shape, const char* name) {
  Input in{name, {}, 0};
  std::vector<unsigned char> header = fuzz.ConsumeBytes<unsigned char>(kHeaderLength);
  header.resize(kHeaderLength, 0);
  const std::uint32_t offset = shape.ownOffset ? shape.offset : get32le(&header[10]);
  put32le(&header[10], offset);
  if (shape.conforming) {
    const PictureHeader good = buildOutputHeader();
    std::copy(good.begin() + 18, good.begin() + 30, header.begin() + 18);  // width, height, planes, depth
  }
  in.dataStart = std::max<std::size_t>(offset, kHeaderLength);
  const std::size_t needed = in.dataStart + kPixelDataSize;
  // Never longer than a picture with its data at 300 (one that declares its data gigabytes on is
  // simply short); a whole input may have a few bytes more than its pixels.
  const std::size_t longest = 300 + kPixelDataSize + 8;
  const std::size_t length = std::min(longest, shape.fullLength ? needed + shape.seed % 8
                                                                : std::size_t(double(needed) * shape.cut / 4294967296.0));
  in.bytes = header;
  in.bytes.resize(length);
  std::uint32_t x = shape.seed | 1;
  for (std::size_t k = kHeaderLength; k < length; ++k) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    in.bytes[k] = shape.flat ? std::uint8_t(shape.seed) : std::uint8_t(x);
  }
  return in;
}

void fuzzRun(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  const Shape shapes[3] = {chooseShape(fuzz), chooseShape(fuzz), chooseShape(fuzz)};
  Input inputs[3] = {makeInput(fuzz, shapes[0], "bg"), makeInput(fuzz, shapes[1], "mask"),
                     makeInput(fuzz, shapes[2], "insert")};
  MemoryFileLayer files;
  files.writesInPlace = fuzz.ConsumeBool();
  for (const Input& in : inputs) files.files[in.name] = in.bytes;
  const std::vector<unsigned char> oldOutput = {'o', 'l', 'd'};
  files.files["out"] = oldOutput;  // the file the run is to replace
  const ComposeJob job{"bg", "mask", "insert", "out", buildOutputHeader()};

  // What the run must end in: the headers are read in the order background, mask, insert, and
  // the background's and insert's are judged on the bytes they deliver.
  auto refused = [](const Input& in) {
    PictureHeader h{};
    const std::size_t delivered = std::min(in.bytes.size(), h.size());
    std::copy(in.bytes.begin(), in.bytes.begin() + delivered, h.begin());
    return checkPictureHeader(h, delivered) != HeaderVerdict::Accepted;
  };
  const Input* refusedInput = nullptr;
  for (const Input* in : {&inputs[0], &inputs[1], &inputs[2]}) {
    if (in != &inputs[1] && refused(*in)) {
      refusedInput = in;
      break;
    }
    if (in->bytes.size() < kHeaderLength) break;
  }
  bool anyShort = false;
  for (const Input& in : inputs) anyShort |= in.bytes.size() < in.dataStart + kPixelDataSize;
  try {
    composePictures(job, files);
    check(!refusedInput && !anyShort, "a refused picture or a short input was not reported");
    const std::vector<unsigned char>& out = files.files["out"];
    check(out.size() == kFileSize, "output length");
    check(std::memcmp(out.data(), job.header.data(), kHeaderLength) == 0, "output header");
    const unsigned char* b = inputs[0].bytes.data() + inputs[0].dataStart;
    const unsigned char* m = inputs[1].bytes.data() + inputs[1].dataStart;
    const unsigned char* i = inputs[2].bytes.data() + inputs[2].dataStart;
    for (std::size_t at = 0; at < kPixelDataSize; ++at) {
      const std::size_t inRow = at % kRowLength;
      const unsigned char expected = inRow >= std::size_t(kRowLength - kRowFill)
                                         ? b[at]
                                         : blendByte(b[at], i[at], m[at - inRow % 3]);
      check(out[kHeaderLength + at] == expected, "output byte");
    }
  } catch (const PictureRefused& e) {
    check(refusedInput != nullptr && e.fileName() == refusedInput->name, "refusal names the first refused picture");
  } catch (const FileError& e) {
    check(!refusedInput && anyShort, "a run on long enough inputs failed");
    check(e.cause() == FileErrorCause::endOfFile && e.osError() == kNoOsError, "error cause");
    bool named = false;
    for (const Input& in : inputs) named |= e.fileName() == in.name && in.bytes.size() < in.dataStart + kPixelDataSize;
    check(named, "error names a short input");
  }
  const bool succeeds = !refusedInput && !anyShort;
  check(succeeds || files.files.at("out") == oldOutput, "the output changed by a run that cannot complete");
  check(files.files.size() == 4, "a file left beside the output");
  check(files.openCount() == 0, "a file left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzHeaderCheck(data, size);
  fuzzRun(data, size);
  return 0;
}
