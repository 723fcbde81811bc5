// Whole blend runs on real files: ImageMagick's pictures, masks made here, the native file layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sys/stat.h>

#include "compositor/compose.h"
#include "fault_file_layer.h"
#include "files/native_file_layer.h"
#include "literal_compose.h"
#include "little_endian.h"
#include "test_support.h"

namespace tessaly::test {
namespace {

class ComposeRun : public FolderTest {
protected:
  void SetUp() override {
    FolderTest::SetUp();
    put("bg.bmp", withNoisyRowFill(picture("rose.bmp"), 1));
    put("insert.bmp", withNoisyRowFill(picture("wizard.bmp"), 2));
    put("mask.dat", noisyMask(3));
  }

  // The run, expected to succeed; gives the output file.
  Bytes compose(const ComposeJob& job) {
    NativeFileLayer files;
    composePictures(job, files);
    return readFile(job.outputPath);
  }

  // The run, expected to fail; gives the error.
  FileError composeFailing(const ComposeJob& job, FileLayer& files) {
    try {
      composePictures(job, files);
    } catch (const FileError& e) {
      return e;
    }
    ADD_FAILURE() << "the run succeeded";
    return FileError(FileErrorCause::generic, 0, "");
  }

  // A file of the test's folder as it is now; nothing for one elsewhere or none at all.
  Bytes readFileIfAny(const std::string& p) const {
    const bool inFolder = p.rfind(m_folder.string(), 0) == 0;
    return inFolder && std::filesystem::is_regular_file(p) ? readFile(p) : Bytes();
  }

  // Every file of the job can be opened again through the layer: the run left none open.
  void expectAllClosed(NativeFileLayer& files, const ComposeJob& job) {
    for (const std::string* p : {&job.backgroundPath, &job.maskPath, &job.insertPath, &job.outputPath}) {
      if (std::filesystem::is_regular_file(*p)) {
        EXPECT_NO_THROW(files.openForReading(*p)->close()) << *p;
      }
    }
  }
};

TEST_F(ComposeRun, EqualsTheLiteralReadingByteForByte) {
  const Bytes out = compose(job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp"));
  NativeFileLayer files;
  composeLiterally(job("bg.bmp", "mask.dat", "insert.bmp", "literal.bmp"), files);
  const Bytes literal = readFile(path("literal.bmp"));
  ASSERT_EQ(out.size(), 1192014u);
  EXPECT_TRUE(out == literal);
  // The mask's green and red bytes and its row fill do not count.
  put("grey.dat", blueOnly(noisyMask(3)));
  EXPECT_TRUE(compose(job("bg.bmp", "grey.dat", "insert.bmp", "out2.bmp")) == out);
}

TEST_F(ComposeRun, WritesTheJobsHeaderBlock) {
  ComposeJob j = job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp");
  j.header[6] = 0x5A;  // whatever the block holds is written unchanged
  const Bytes out = compose(j);
  EXPECT_TRUE(std::equal(j.header.begin(), j.header.end(), out.begin()));
}

TEST_F(ComposeRun, Mask255GivesTheBackgroundAndMask0TheInsertWithTheBackgroundsFill) {
  put("white.dat", flatMask(255));
  put("black.dat", flatMask(0));
  const Bytes bg = pixelData(readFile(path("bg.bmp")));
  const Bytes ins = pixelData(readFile(path("insert.bmp")));

  EXPECT_TRUE(pixelData(compose(job("bg.bmp", "white.dat", "insert.bmp", "white.bmp"))) == bg);

  Bytes expected = ins;
  for (int row = 0; row < kPictureHeight; ++row)
    for (int k = kRowLength - kRowFill; k < kRowLength; ++k)
      expected[std::size_t(row) * kRowLength + k] = bg[std::size_t(row) * kRowLength + k];
  EXPECT_TRUE(pixelData(compose(job("bg.bmp", "black.dat", "insert.bmp", "black.bmp"))) == expected);
}

// Each input's pixel data is read from the offset its header declares, below 54 from 54: the result
// is the same as for the plain files.
Bytes withDataAt(Bytes picture, std::uint32_t offset, std::size_t gap) {
  put32le(&picture[10], offset);
  picture.insert(picture.begin() + kHeaderLength, gap, 0xEE);
  return picture;
}

TEST_F(ComposeRun, ReadsEachInputFromItsDeclaredOffset) {
  const Bytes expected = compose(job("bg.bmp", "mask.dat", "insert.bmp", "plain.bmp"));
  const Bytes rose = readFile(path("bg.bmp"));
  // ImageMagick's own V5-header picture of the same rose, with the same row fill made in.
  Bytes v5 = picture("rose-v5.bmp");
  ASSERT_EQ(v5[10], 138);
  {
    Bytes fill = withNoisyRowFill(picture("rose.bmp"), 1);
    v5.resize(138);
    v5.insert(v5.end(), fill.begin() + kHeaderLength, fill.end());
  }
  struct Variant {
    const char* name;
    const char* background;
    const char* mask;
    const char* insert;
  };
  put("bg-v5.bmp", v5);
  put("mask-far.dat", withDataAt(readFile(path("mask.dat")), 54 + 100000, 100000));  // longer than a block
  put("insert-0.bmp", withDataAt(readFile(path("insert.bmp")), 0, 0));
  put("insert-53.bmp", withDataAt(readFile(path("insert.bmp")), 53, 0));
  put("bg-55.bmp", withDataAt(rose, 55, 1));
  for (const Variant& v : {Variant{"V5 background", "bg-v5.bmp", "mask.dat", "insert.bmp"},
                           Variant{"mask far on", "bg.bmp", "mask-far.dat", "insert.bmp"},
                           Variant{"offset 0", "bg.bmp", "mask.dat", "insert-0.bmp"},
                           Variant{"offset 53", "bg.bmp", "mask.dat", "insert-53.bmp"},
                           Variant{"all three moved", "bg-55.bmp", "mask-far.dat", "insert-0.bmp"}}) {
    EXPECT_TRUE(compose(job(v.background, v.mask, v.insert, "moved.bmp")) == expected) << v.name;
  }
}

// In place (an output with a second name) the run gives the same bytes as beside, its old content
// longer or shorter than the new and the inputs' pixels from any declared offset; the output's
// end is where the new content ends, and both names hold it.
TEST_F(ComposeRun, InPlaceWritesTheSameBytesAsBeside) {
  put("mask-far.dat", withDataAt(readFile(path("mask.dat")), 54 + 100000, 100000));
  put("insert-0.bmp", withDataAt(readFile(path("insert.bmp")), 0, 0));
  struct InPlaceCase {
    const char* name;
    const char* mask;
    const char* insert;
    std::size_t oldLength;
  };
  for (const InPlaceCase& c : {InPlaceCase{"old content longer", "mask.dat", "insert.bmp", 2000000},
                               InPlaceCase{"old content shorter", "mask.dat", "insert.bmp", 3},
                               InPlaceCase{"moved pixels", "mask-far.dat", "insert-0.bmp", kFileSize}}) {
    SCOPED_TRACE(c.name);
    const Bytes beside = compose(job("bg.bmp", c.mask, c.insert, "beside.bmp"));
    std::filesystem::remove(path("linked.bmp"));
    std::filesystem::remove(path("other.bmp"));
    put("linked.bmp", Bytes(c.oldLength, 'x'));
    std::filesystem::create_hard_link(path("linked.bmp"), path("other.bmp"));
    EXPECT_TRUE(compose(job("bg.bmp", c.mask, c.insert, "linked.bmp")) == beside);
    EXPECT_TRUE(readFile(path("other.bmp")) == beside);
    EXPECT_EQ(std::filesystem::hard_link_count(path("linked.bmp")), 2u);
  }
}

// An input that ends before its pixel data does (cut anywhere, or with a header that puts its
// pixels past its end, or before byte 54 where they are read from) ends the run with an end of file
// naming that input, before the output is looked at: no call of the run concerns it, an output
// already there keeps its bytes, and everything is closed.
TEST_F(ComposeRun, InputTooShortForItsPixelsLeavesTheOutputAsItWas) {
  struct ShortCase {
    const char* name;
    const char* role;    // which input is replaced
    Bytes bytes;         // by these bytes
  };
  auto cut = [&](const char* role, std::size_t keep) {
    Bytes whole = readFile(path(role));
    whole.resize(keep);
    return whole;
  };
  Bytes farOffset = readFile(path("bg.bmp"));
  put32le(&farOffset[10], 0xFFFFFFF0u);  // a whole picture whose header puts its pixels 4 GiB on
  Bytes v5 = picture("rose-v5.bmp");  // pixels from byte 138
  v5.resize(137 + kPixelDataSize);
  Bytes lowOffset = withDataAt(readFile(path("insert.bmp")), 14, 0);  // pixels read from 54 all the same
  lowOffset.resize(kFileSize - 1);
  for (const ShortCase& c : {ShortCase{"background cut in its header", "bg.bmp", cut("bg.bmp", 40)},
                             ShortCase{"background cut in its pixels", "bg.bmp", cut("bg.bmp", 600000)},
                             ShortCase{"insert one byte short", "insert.bmp", cut("insert.bmp", kFileSize - 1)},
                             ShortCase{"V5 background one byte short of its moved pixels", "bg.bmp", v5},
                             ShortCase{"pixels declared past the end", "bg.bmp", farOffset},
                             ShortCase{"insert declaring its pixels at 14, one byte short", "insert.bmp", lowOffset},
                             ShortCase{"mask cut in its pixels", "mask.dat", cut("mask.dat", 54 + kRowLength)},
                             ShortCase{"a small picture as mask", "mask.dat", picture("logo.bmp")},
                             ShortCase{"an empty mask", "mask.dat", Bytes()}}) {
    SCOPED_TRACE(c.name);
    const std::string replaced = put(std::string("short-") + c.role, c.bytes);
    ComposeJob j = job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp");
    (c.role == std::string("bg.bmp") ? j.backgroundPath : c.role == std::string("mask.dat") ? j.maskPath : j.insertPath) =
        replaced;
    put("out.bmp", Bytes{'o', 'l', 'd'});

    NativeFileLayer real;
    FaultFileLayer files(real);  // nothing injected: the journal of the run's calls
    const FileError e = composeFailing(j, files);
    EXPECT_EQ(e.cause(), FileErrorCause::endOfFile);
    EXPECT_EQ(e.osError(), kNoOsError);
    EXPECT_EQ(e.fileName(), replaced);
    std::vector<std::string> onTheOutput;
    std::copy_if(files.journal().begin(), files.journal().end(), std::back_inserter(onTheOutput),
                 [](const std::string& call) { return call.find("out.bmp") != std::string::npos; });
    EXPECT_EQ(onTheOutput, std::vector<std::string>{});
    expectAllClosed(real, j);
    EXPECT_TRUE(readFile(j.outputPath) == (Bytes{'o', 'l', 'd'}));
  }
}

// A background or insert changed after it was chosen, so that its header no longer passes the
// check: the run ends naming that picture, before the output is created, with everything closed.
TEST_F(ComposeRun, ChangedPictureIsRefusedBeforeTheOutputIsCreated) {
  Bytes bg20 = readFile(path("bg.bmp"));
  bg20.resize(20);  // too short to hold its depth
  put("bg-20.bmp", bg20);
  put("bg-32.bmp", picture("rose-32.bmp"));
  put("insert-640.bmp", picture("logo.bmp"));
  put("mask-short.dat", Bytes(10, 0));
  struct ChangedCase {
    const char* name;
    const char* background;
    const char* mask;
    const char* insert;
    const char* refused;
    HeaderVerdict verdict;
  };
  for (const ChangedCase& c :
       {ChangedCase{"32-bit background", "bg-32.bmp", "mask.dat", "insert.bmp", "bg-32.bmp", HeaderVerdict::WrongDepth},
        ChangedCase{"background cut to 20 bytes", "bg-20.bmp", "mask.dat", "insert.bmp", "bg-20.bmp", HeaderVerdict::WrongDepth},
        ChangedCase{"640 x 480 insert", "bg.bmp", "mask.dat", "insert-640.bmp", "insert-640.bmp", HeaderVerdict::WrongSize},
        ChangedCase{"both changed: the background first", "bg-32.bmp", "mask.dat", "insert-640.bmp", "bg-32.bmp",
                    HeaderVerdict::WrongDepth}}) {
    SCOPED_TRACE(c.name);
    put("out.bmp", Bytes{'o', 'l', 'd'});
    const ComposeJob j = job(c.background, c.mask, c.insert, "out.bmp");
    NativeFileLayer files;
    try {
      composePictures(j, files);
      ADD_FAILURE() << "the run succeeded";
    } catch (const PictureRefused& e) {
      EXPECT_EQ(e.fileName(), path(c.refused));
      EXPECT_EQ(e.verdict(), c.verdict);
    }
    expectAllClosed(files, j);
    EXPECT_TRUE(readFile(path("out.bmp")) == (Bytes{'o', 'l', 'd'}));
  }
  // The mask is the program's own and not judged: one too short for its header is an end of file.
  put("out.bmp", Bytes{'o', 'l', 'd'});
  NativeFileLayer files;
  const FileError e = composeFailing(job("bg.bmp", "mask-short.dat", "insert.bmp", "out.bmp"), files);
  EXPECT_EQ(e.cause(), FileErrorCause::endOfFile);
  EXPECT_EQ(e.fileName(), path("mask-short.dat"));
  EXPECT_TRUE(readFile(path("out.bmp")) == (Bytes{'o', 'l', 'd'}));
}

// Failures of real files: the job's files by name in the test's folder (the output, where there is
// one beforehand, holds "old"), then what is made or changed before the run, and the error.
struct RealFailure {
  const char* name;
  const char* files[4];  // background, mask, insert, output
  std::function<void(ComposeRun&, ComposeJob&)> prepare;  // none: the files as named
  FileErrorCause cause;
  long osError;
  std::string ComposeJob::*named;  // the file the error names; none: no name
};

void PrintTo(const RealFailure& c, std::ostream* os) { *os << c.name; }

class RealFailures : public ComposeRun, public ::testing::WithParamInterface<RealFailure> {};

TEST_P(RealFailures, EndTheRunWithTheFileError) {
  const RealFailure& c = GetParam();
  put("old.bmp", Bytes{'o', 'l', 'd'});
  ComposeJob j = job(c.files[0], c.files[1], c.files[2], c.files[3]);
  if (c.prepare) c.prepare(*this, j);
  const Bytes inputs[3] = {readFileIfAny(j.backgroundPath), readFileIfAny(j.maskPath), readFileIfAny(j.insertPath)};
  const bool outputExisted = std::filesystem::exists(j.outputPath);
  const Bytes outputBefore = readFileIfAny(j.outputPath);

  NativeFileLayer files;
  const FileError e = composeFailing(j, files);
  EXPECT_EQ(e.cause(), c.cause) << causeName(e.cause());
  EXPECT_EQ(e.osError(), c.osError);
  EXPECT_EQ(e.fileName(), c.named ? j.*c.named : std::string());
  expectAllClosed(files, j);
  // Inputs are never changed, even when the output was to go over one of them.
  EXPECT_TRUE(readFileIfAny(j.backgroundPath) == inputs[0]);
  EXPECT_TRUE(readFileIfAny(j.maskPath) == inputs[1]);
  EXPECT_TRUE(readFileIfAny(j.insertPath) == inputs[2]);
  // Whatever failed, the output is as it was, and the run left nothing beside it.
  EXPECT_EQ(std::filesystem::exists(j.outputPath), outputExisted);
  EXPECT_TRUE(readFileIfAny(j.outputPath) == outputBefore);
  for (const std::string& name : folderEntries()) EXPECT_EQ(name.rfind(".tessaly-", 0), std::string::npos) << name;
}

constexpr auto kBackground = &ComposeJob::backgroundPath, kMask = &ComposeJob::maskPath,
               kInsert = &ComposeJob::insertPath, kOutput = &ComposeJob::outputPath;
using enum FileErrorCause;

INSTANTIATE_TEST_SUITE_P(
    Cases, RealFailures,
    ::testing::Values(
        RealFailure{"MissingMask", {"bg.bmp", "none.dat", "insert.bmp", "old.bmp"}, {}, fileNotFound, ENOENT, kMask},
        RealFailure{"MissingMaskNoOutputYet", {"bg.bmp", "none.dat", "insert.bmp", "new.bmp"}, {}, fileNotFound, ENOENT,
                    kMask},
        RealFailure{"InputInMissingFolder", {"no-folder/bg.bmp", "mask.dat", "insert.bmp", "old.bmp"}, {}, badPath, ENOENT,
                    kBackground},
        RealFailure{"InputIsAFolder", {"bg.bmp", "mask.dat", ".", "old.bmp"}, {}, accessDenied, EISDIR, kInsert},
        RealFailure{"MaskIsAFolder", {"bg.bmp", ".", "insert.bmp", "old.bmp"}, {}, accessDenied, EISDIR, kMask},
        RealFailure{"SameFileAsBackgroundAndInsert", {"bg.bmp", "mask.dat", "bg.bmp", "new.bmp"}, {}, sharingViolation,
                    kNoOsError, kInsert},
        RealFailure{"InsertIsAHardLinkOfTheBackground", {"bg.bmp", "mask.dat", "link.bmp", "old.bmp"},
                    [](ComposeRun& t, ComposeJob&) { std::filesystem::create_hard_link(t.path("bg.bmp"), t.path("link.bmp")); },
                    sharingViolation, kNoOsError, kInsert},
        RealFailure{"OutputIsTheBackground", {"bg.bmp", "mask.dat", "insert.bmp", "bg.bmp"}, {}, sharingViolation,
                    kNoOsError, kOutput},
        RealFailure{"OutputIsTheMask", {"bg.bmp", "mask.dat", "insert.bmp", "mask.dat"}, {}, sharingViolation, kNoOsError,
                    kOutput},
        RealFailure{"OutputIsTheInsertByAnotherName", {"bg.bmp", "mask.dat", "insert.bmp", "./insert.bmp"}, {},
                    sharingViolation, kNoOsError, kOutput},
        RealFailure{"OutputInMissingFolder", {"bg.bmp", "mask.dat", "insert.bmp", "no-folder/out.bmp"}, {}, badPath, ENOENT,
                    kOutput},
        RealFailure{"OutputIsAFolder", {"bg.bmp", "mask.dat", "insert.bmp", "."}, {}, accessDenied, EISDIR, kOutput},
        RealFailure{"OutputIsADevice", {"bg.bmp", "mask.dat", "insert.bmp", "out.bmp"},
                    [](ComposeRun&, ComposeJob& j) { j.outputPath = "/dev/full"; }, notAFile, kNoOsError, kOutput},
        RealFailure{"MaskIsADevice", {"bg.bmp", "mask.dat", "insert.bmp", "old.bmp"},
                    [](ComposeRun&, ComposeJob& j) { j.maskPath = "/dev/zero"; }, notAFile, kNoOsError, kMask},
        // Opened without waiting for a writer: a FIFO that nobody writes is refused at once.
        RealFailure{"InsertIsAFifo", {"bg.bmp", "mask.dat", "fifo", "old.bmp"},
                    [](ComposeRun& t, ComposeJob&) { ASSERT_EQ(::mkfifo(t.path("fifo").c_str(), 0600), 0); }, notAFile,
                    kNoOsError, kInsert},
        RealFailure{"OutputIsAFifo", {"bg.bmp", "mask.dat", "insert.bmp", "fifo"},
                    [](ComposeRun& t, ComposeJob&) { ASSERT_EQ(::mkfifo(t.path("fifo").c_str(), 0600), 0); }, notAFile,
                    kNoOsError, kOutput},
        RealFailure{"BackgroundUnreadable", {"bg.bmp", "mask.dat", "insert.bmp", "out.bmp"},
                    // reading unmapped address 0 fails with EIO
                    [](ComposeRun&, ComposeJob& j) { j.backgroundPath = "/proc/self/mem"; }, hardIO, EIO, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::test
