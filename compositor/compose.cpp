#include "compositor/compose.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "compositor/blend.h"
#include "files/file_error.h"

namespace tessaly {
namespace {

constexpr std::size_t kBlockLength = std::size_t(kRowsPerBlock) * kRowLength;

// One input of the run: its file, the path it was opened with (for an end of file) and its block.
class InputStream {
public:
  InputStream(File& file, const std::string& path) : m_file(file), m_path(path), m_block(kBlockLength) {}

  // Reads exactly count bytes into buffer; an input that ends first ends the run.
  void readExactly(void* buffer, std::size_t count) {
    if (m_file.read(buffer, count) != count)
      throw FileError(FileErrorCause::endOfFile, kNoOsError, m_path);
  }

  // Reads the 54-byte header and gives where it says the pixels begin. A picture's header is
  // judged as when the picture was chosen, on the bytes the file delivers.
  std::uint32_t readHeader(bool judged) {
    PictureHeader header{};
    const std::size_t delivered = m_file.read(header.data(), header.size());
    if (judged) {
      const HeaderVerdict verdict = checkPictureHeader(header, delivered);
      if (verdict != HeaderVerdict::Accepted) throw PictureRefused(m_path, verdict);
    }
    if (delivered != header.size()) throw FileError(FileErrorCause::endOfFile, kNoOsError, m_path);
    return declaredPixelDataOffset(header);
  }

  // Makes sure, before anything is written, that the file holds the whole pixel data the run
  // will read: from where the header says the pixels begin, or from the end of the header.
  void requireWholePixelData(std::uint32_t declaredOffset) {
    const std::uint64_t start = std::max<std::uint64_t>(declaredOffset, kHeaderLength);
    if (m_file.length() < start + kPixelDataSize)
      throw FileError(FileErrorCause::endOfFile, kNoOsError, m_path);
  }

  // Reads forward from the end of the 54-byte header to where the header says the pixels begin.
  void skipTo(std::uint32_t declaredOffset) {
    std::uint64_t remaining = declaredOffset > std::uint32_t(kHeaderLength) ? declaredOffset - kHeaderLength : 0;
    while (remaining > 0) {
      const std::size_t chunk = std::size_t(std::min<std::uint64_t>(remaining, kBlockLength));
      readExactly(m_block.data(), chunk);
      remaining -= chunk;
    }
  }

  const std::uint8_t* readBlock() {
    readExactly(m_block.data(), kBlockLength);
    return m_block.data();
  }

private:
  File& m_file;
  const std::string& m_path;
  std::vector<std::uint8_t> m_block;
};

// Reads the next kRowsPerBlock rows of the three inputs and blends them into output.
void blendNextBlock(InputStream& background, InputStream& mask, InputStream& insert, std::uint8_t* output) {
  const std::uint8_t* b = background.readBlock();
  const std::uint8_t* m = mask.readBlock();
  const std::uint8_t* i = insert.readBlock();
  for (std::size_t at = 0; at < kBlockLength; at += kRowLength) blendRow(b + at, m + at, i + at, output + at);
}

}  // namespace

void composePictures(const ComposeJob& job, FileLayer& files) {
  // Declared in opening order: on a failure their destructors close what is open, in reverse.
  const std::unique_ptr<File> backgroundFile = files.openForReading(job.backgroundPath);
  const std::unique_ptr<File> maskFile = files.openForReading(job.maskPath);
  const std::unique_ptr<File> insertFile = files.openForReading(job.insertPath);

  InputStream background(*backgroundFile, job.backgroundPath);
  InputStream mask(*maskFile, job.maskPath);
  InputStream insert(*insertFile, job.insertPath);

  // The three headers are read before the output is created, so that a picture changed since it
  // was chosen, or an input shorter than its header, leaves an existing output as it was.
  const std::uint32_t backgroundOffset = background.readHeader(true);
  const std::uint32_t maskOffset = mask.readHeader(false);  // a mask is the program's own: not judged
  const std::uint32_t insertOffset = insert.readHeader(true);

  // An input that ends before its pixels do (a picture copied only in part, a header that puts
  // its pixels past the end, a mask that is no mask) is refused here too, for the same reason:
  // the run would otherwise end half-way, and the existing output would be lost to a broken one.
  background.requireWholePixelData(backgroundOffset);
  mask.requireWholePixelData(maskOffset);
  insert.requireWholePixelData(insertOffset);

  // An existing output that this run could not write (one of its own inputs, a file held by
  // another program, a device) is refused first, before any pixel is written.
  files.requireWritable(job.outputPath);
  const std::unique_ptr<Replacement> outputFile = files.createReplacement(job.outputPath);
  const auto closeInputs = [&] {
    backgroundFile->close();
    maskFile->close();
    insertFile->close();
  };
  try {
    background.skipTo(backgroundOffset);
    mask.skipTo(maskOffset);
    insert.skipTo(insertOffset);
    if (outputFile->inPlace()) {
      // The layer writes into the output itself: the whole new file is made in memory first, so
      // that an input that fails half-way (a read error, a stick pulled out) or no memory for it
      // leaves every old byte as it was. Only a failure of the output's own device can then
      // leave it part new.
      std::vector<std::uint8_t> whole(kFileSize);
      std::copy(job.header.begin(), job.header.end(), whole.begin());
      for (std::size_t at = kHeaderLength; at < whole.size(); at += kBlockLength)
        blendNextBlock(background, mask, insert, whole.data() + at);
      closeInputs();
      outputFile->reserve(whole.size());
      outputFile->write(whole.data(), whole.size());
    } else {
      // The layer writes a new file that takes the output's name only once it is whole, and leaves
      // the old file as it was whatever fails before: the run streams block by block.
      std::vector<std::uint8_t> outputBlock(kBlockLength);
      outputFile->reserve(job.header.size() + std::uint64_t(kPixelDataSize));
      outputFile->write(job.header.data(), job.header.size());
      for (int row = 0; row < kPictureHeight; row += kRowsPerBlock) {
        blendNextBlock(background, mask, insert, outputBlock.data());
        outputFile->write(outputBlock.data(), kBlockLength);
      }
      closeInputs();
    }
    outputFile->close();
    outputFile->putInPlace();
  } catch (FileError& e) {
    // Whoever raised it (an input, or the layer, whose own failure abandon() repeats), the error
    // tells what the save leaves on the disk, and of which file: a failed read names none.
    e.tell(outputFile->abandon());
    e.setOutputName(job.outputPath);
    throw;
  } catch (...) {
    // No memory left, or any other failure that is no file's: told as a failure of the output.
    FileError e(FileErrorCause::generic, kNoOsError, job.outputPath);
    e.tell(outputFile->abandon());
    throw e;
  }
}

}  // namespace tessaly
