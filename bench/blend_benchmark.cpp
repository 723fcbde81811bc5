// The blend run against the literal reading (one call per pixel and per row fill) and against an
// I/O floor (the same files opened, read and written in the same blocks, nothing blended); the row
// blend in memory against the plain loop of blendByte.
//   blend_benchmark [Google Benchmark options]
// Works on copies of the test pictures and the shipped medium mask in a fresh folder; where one
// of them is missing, says which, and how to make it, in one line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "compositor/blend.h"
#include "compositor/compose.h"
#include "files/native_file_layer.h"
#include "literal_compose.h"

namespace {

using namespace tessaly;
namespace fs = std::filesystem;

// The build's files that the benchmarks copy, each with its name in the folder.
const std::pair<fs::path, const char*> kInputs[] = {
    {fs::path(TESSALY_TEST_PICTURES) / "rose.bmp", "bg.bmp"},
    {fs::path(TESSALY_TEST_PICTURES) / "wizard.bmp", "insert.bmp"},
    {TESSALY_MEDIUM_MASK, "mask.dat"},
};

fs::path folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("tessaly-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    for (const auto& [from, name] : kInputs) fs::copy_file(from, d / name);
    // The worst case for the row blend: a mask of noise, every pixel a different mix.
    std::vector<char> noise(kFileSize);
    std::mt19937 g(1);
    for (char& c : noise) c = char(g());
    const PictureHeader h = buildOutputHeader();
    std::copy(h.begin(), h.end(), noise.begin());
    std::FILE* f = std::fopen((d / "noise.dat").c_str(), "wb");
    std::fwrite(noise.data(), 1, noise.size(), f);
    std::fclose(f);
    return d;
  }();
  return dir;
}

ComposeJob job(const char* mask = "mask.dat") {
  const fs::path d = folder();
  return {(d / "bg.bmp").string(), (d / mask).string(), (d / "insert.bmp").string(), (d / "out.bmp").string(),
          buildOutputHeader()};
}

void BM_BlendRun(benchmark::State& state) {
  const ComposeJob j = job();
  NativeFileLayer files;
  for (auto _ : state) composePictures(j, files);
  state.SetBytesProcessed(state.iterations() * std::int64_t(kFileSize) * 4);
}
BENCHMARK(BM_BlendRun)->Unit(benchmark::kMillisecond);

void BM_BlendRunNoiseMask(benchmark::State& state) {
  const ComposeJob j = job("noise.dat");
  NativeFileLayer files;
  for (auto _ : state) composePictures(j, files);
}
BENCHMARK(BM_BlendRunNoiseMask)->Unit(benchmark::kMillisecond);

// The run's file work without its arithmetic: the same opening, checking and creating of the
// output's replacement, block reads and writes, closing and putting in place, buffers of the same
// size, the output block written as it is.
void BM_IoFloor(benchmark::State& state) {
  const ComposeJob j = job();
  NativeFileLayer files;
  constexpr std::size_t block = std::size_t(kRowsPerBlock) * kRowLength;
  for (auto _ : state) {
    const auto background = files.openForReading(j.backgroundPath);
    const auto mask = files.openForReading(j.maskPath);
    const auto insert = files.openForReading(j.insertPath);
    files.requireWritable(j.outputPath);
    const auto output = files.createReplacement(j.outputPath);
    std::vector<std::uint8_t> b(block), m(block), i(block), o(block);
    PictureHeader scratch;
    background->read(scratch.data(), scratch.size());
    mask->read(scratch.data(), scratch.size());
    insert->read(scratch.data(), scratch.size());
    output->write(j.header.data(), j.header.size());
    for (int row = 0; row < kPictureHeight; row += kRowsPerBlock) {
      benchmark::DoNotOptimize(background->read(b.data(), block));
      benchmark::DoNotOptimize(mask->read(m.data(), block));
      benchmark::DoNotOptimize(insert->read(i.data(), block));
      output->write(o.data(), block);
    }
    background->close();
    mask->close();
    insert->close();
    output->close();
    output->putInPlace();
  }
}
BENCHMARK(BM_IoFloor)->Unit(benchmark::kMillisecond);

void BM_LiteralReading(benchmark::State& state) {
  const ComposeJob j = job();
  NativeFileLayer files;
  for (auto _ : state) test::composeLiterally(j, files);
}
BENCHMARK(BM_LiteralReading)->Unit(benchmark::kMillisecond)->Iterations(3);

// The arithmetic alone, on one picture's rows held in memory: random pixels through the shipped
// medium mask (argument 0) or through the noise mask (1), each row blended by blendRow (the run's
// own) or by the plain loop of blendByte that it stands for.
using RowBlend = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint8_t*);

void blendRowByBytes(const std::uint8_t* background, const std::uint8_t* mask, const std::uint8_t* insert,
                     std::uint8_t* output) {
  for (int pixel = 0; pixel < kPictureWidth; ++pixel) {
    const int at = pixel * kBytesPerPixel;
    for (int c = 0; c < kBytesPerPixel; ++c) output[at + c] = blendByte(background[at + c], insert[at + c], mask[at]);
  }
  std::copy(background + kRowLength - kRowFill, background + kRowLength, output + kRowLength - kRowFill);
}

void blendRowsInMemory(benchmark::State& state, RowBlend blend) {
  std::vector<std::uint8_t> b(kPixelDataSize), m(kPixelDataSize), i(kPixelDataSize), o(kPixelDataSize);
  std::mt19937 g(2);
  for (auto& x : b) x = std::uint8_t(g());
  for (auto& x : i) x = std::uint8_t(g());
  std::FILE* f = std::fopen(job(state.range(0) ? "noise.dat" : "mask.dat").maskPath.c_str(), "rb");
  std::fseek(f, kHeaderLength, SEEK_SET);
  benchmark::DoNotOptimize(std::fread(m.data(), 1, m.size(), f));
  std::fclose(f);
  for (auto _ : state) {
    for (std::size_t at = 0; at < kPixelDataSize; at += kRowLength)
      blend(b.data() + at, m.data() + at, i.data() + at, o.data() + at);
    benchmark::DoNotOptimize(o.data());
    benchmark::ClobberMemory();
  }
}

void BM_BlendRowsInMemory(benchmark::State& state) { blendRowsInMemory(state, blendRow); }
BENCHMARK(BM_BlendRowsInMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What blendRow's bit tricks buy: the same rows through the plain loop.
void BM_BlendBytesInMemory(benchmark::State& state) { blendRowsInMemory(state, blendRowByBytes); }
BENCHMARK(BM_BlendBytesInMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& input : kInputs) {
    if (!fs::exists(input.first)) {
      // The benchmark's build makes them: its target depends on the pictures and the masks.
      std::cerr << "blend_benchmark: " << input.first.string()
                << " is missing; cmake --build --preset native --target blend_benchmark makes it\n";
      return 1;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(folder());
  return 0;
}
