#pragma once
// The blend run: background and insert mixed pixel by pixel through a grey mask into a new file.
#include <exception>
#include <string>

#include "files/file_layer.h"
#include "compositor/picture_format.h"

namespace tessaly {

// The run streams its files in blocks of this many rows: one read per input and one write per
// block, four buffers of kRowsPerBlock x kRowLength bytes (about 220 KiB) whatever the files hold.
inline constexpr int kRowsPerBlock = 30;
static_assert(kPictureHeight % kRowsPerBlock == 0);

struct ComposeJob {
  std::string backgroundPath;
  std::string maskPath;
  std::string insertPath;
  std::string outputPath;
  PictureHeader header;  // written unchanged at the start of the output
};

// A background or insert picture whose header no longer passes the check it passed when it was
// chosen: the file has been changed since.
class PictureRefused : public std::exception {
public:
  PictureRefused(std::string fileName, HeaderVerdict verdict) : m_fileName(std::move(fileName)), m_verdict(verdict) {}

  const std::string& fileName() const noexcept { return m_fileName; }
  HeaderVerdict verdict() const noexcept { return m_verdict; }
  const char* what() const noexcept override { return "picture refused"; }

private:
  std::string m_fileName;
  HeaderVerdict m_verdict;
};

// Runs one blend through the given file layer: opens the background, the mask and the insert,
// reads their three headers, makes sure by their lengths that each holds its whole pixel data,
// makes sure that an existing output could be written and creates its Replacement. Where the
// layer writes a new file, it writes job.header, then blends 630 rows block by block as it reads
// them; where the layer writes into the output itself (inPlace()), it blends the whole file in
// memory first, closes the inputs, and only then reserves the file's length and writes it. It
// closes the four files in the order background, mask, insert, output, and puts the output in
// place. The background's and insert's headers are judged again by checkPictureHeader; one
// refused raises PictureRefused naming that picture. Each input's pixel data is read from the
// offset its header gives (bytes 10-13; below 54 counts as 54), skipped by reading.
//
// Ends:
//  - returns: the new picture under the output's name;
//  - PictureRefused, or a FileError raised before the Replacement is made (an input that cannot
//    be opened or ends before its pixel data does: cause endOfFile, code kNoOsError, naming that
//    input; an output that could not be written): nothing of the output touched;
//  - a FileError once the Replacement is made, whichever file's: it tells what the save leaves
//    (outputKept(), outputDamaged(), leftover(): the states listed in framework/file_replace.h),
//    and names the output as job.outputPath gives it (outputName()).
//    Any other exception there (no memory left) is raised as a FileError of cause generic, code
//    kNoOsError, naming the output, told the same. An input's failure leaves an existing output
//    as it was on both routes.
// Every file it opened has been closed, in reverse order of opening, before anything is raised.
void composePictures(const ComposeJob& job, FileLayer& files);

}  // namespace tessaly
