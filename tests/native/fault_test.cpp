// Failures of each file operation, injected at its first and at a later call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "compositor/compose.h"
#include "files/native_file_layer.h"
#include "fault_file_layer.h"
#include "faulty_save_calls.h"
#include "test_support.h"

namespace tessaly::test {
namespace {

class FaultRun : public FolderTest {
protected:
  void SetUp() override {
    FolderTest::SetUp();
    put("bg.bmp", picture("rose.bmp"));
    put("insert.bmp", picture("wizard.bmp"));
    put("mask.dat", noisyMask(7));
    put("out.bmp", Bytes{'o', 'l', 'd'});
  }
};

TEST_F(FaultRun, OpensReadsWritesAndClosesInOrder) {
  NativeFileLayer real;
  FaultFileLayer files(real);
  composePictures(job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp"), files);

  // The three headers are read, and the three lengths looked at, before the output is checked
  // and its replacement created; the replacement takes the output's name after the last close.
  std::vector<std::string> expected = {"open bg.bmp",       "open mask.dat",   "open insert.bmp", "read bg.bmp",
                                       "read mask.dat",     "read insert.bmp", "length bg.bmp",   "length mask.dat",
                                       "length insert.bmp", "check out.bmp",   "create-replacement out.bmp",
                                       "write out.bmp"};
  for (int block = 0; block < kPictureHeight / kRowsPerBlock; ++block)
    expected.insert(expected.end(), {"read bg.bmp", "read mask.dat", "read insert.bmp", "write out.bmp"});
  expected.insert(expected.end(),
                  {"close bg.bmp", "close mask.dat", "close insert.bmp", "close out.bmp", "put-in-place out.bmp"});
  EXPECT_EQ(files.journal(), expected);
  EXPECT_EQ(files.bytesWritten(), std::size_t(kFileSize));
  EXPECT_EQ(readFile(path("out.bmp")).size(), std::size_t(kFileSize));
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"bg.bmp", "insert.bmp", "mask.dat", "out.bmp"}));
}

// In place (the output has a second name), every input is read to its end and closed before the
// first byte goes to the output, in one write.
TEST_F(FaultRun, InPlaceReadsAndClosesEveryInputBeforeTheOutputsOneWrite) {
  ASSERT_EQ(::link(path("out.bmp").c_str(), path("other.bmp").c_str()), 0);
  NativeFileLayer real;
  FaultFileLayer files(real);
  composePictures(job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp"), files);

  std::vector<std::string> expected = {"open bg.bmp",       "open mask.dat",   "open insert.bmp", "read bg.bmp",
                                       "read mask.dat",     "read insert.bmp", "length bg.bmp",   "length mask.dat",
                                       "length insert.bmp", "check out.bmp",   "create-replacement out.bmp"};
  for (int block = 0; block < kPictureHeight / kRowsPerBlock; ++block)
    expected.insert(expected.end(), {"read bg.bmp", "read mask.dat", "read insert.bmp"});
  expected.insert(expected.end(), {"close bg.bmp", "close mask.dat", "close insert.bmp", "write out.bmp",
                                   "close out.bmp", "put-in-place out.bmp"});
  EXPECT_EQ(files.journal(), expected);
  EXPECT_EQ(files.bytesWritten(), std::size_t(kFileSize));
  const Bytes out = readFile(path("out.bmp"));
  EXPECT_EQ(out.size(), std::size_t(kFileSize));
  EXPECT_TRUE(readFile(path("other.bmp")) == out);
}

TEST_F(FaultRun, ChangedInsertEndsTheRunAfterTheHeadersClosingInReverse) {
  put("insert.bmp", picture("rose-32.bmp"));
  NativeFileLayer real;
  FaultFileLayer files(real);
  EXPECT_THROW(composePictures(job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp"), files), PictureRefused);
  const std::vector<std::string> expected = {"open bg.bmp",     "open mask.dat",   "open insert.bmp", "read bg.bmp",
                                             "read mask.dat",   "read insert.bmp", "close insert.bmp", "close mask.dat",
                                             "close bg.bmp"};
  EXPECT_EQ(files.journal(), expected);
  EXPECT_TRUE(readFile(path("out.bmp")) == (Bytes{'o', 'l', 'd'}));
}

// What the error says of the output.
enum class Told { nothing, kept, damaged };

struct FaultCase {
  const char* name;
  Fault fault;
  const char* failingFile;  // the file whose call fails
  bool namesFile;           // open, check, create, write, and the output's close and replace name the
                            // file; read, length and an input's close do not; out of memory names the output
  Told told;
  bool inPlace = false;     // the output has a second name, other.bmp
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class InjectedFaults : public FaultRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaults, EndTheRunClosingWhatIsOpenInReverse) {
  const FaultCase& c = GetParam();
  if (c.inPlace) {
    ASSERT_EQ(::link(path("out.bmp").c_str(), path("other.bmp").c_str()), 0);
  }
  NativeFileLayer real;
  FaultFileLayer files(real, c.fault);
  const ComposeJob j = job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp");
  try {
    composePictures(j, files);
    FAIL() << "the run succeeded";
  } catch (const FileError& e) {
    EXPECT_EQ(e.cause(), c.fault.outOfMemory ? FileErrorCause::generic : c.fault.cause);
    EXPECT_EQ(e.osError(), c.fault.outOfMemory ? kNoOsError : c.fault.osError);
    EXPECT_EQ(e.fileName(), c.fault.outOfMemory ? path("out.bmp") : c.namesFile ? path(c.failingFile) : std::string());
    EXPECT_EQ(e.outputKept(), c.told == Told::kept);
    EXPECT_EQ(e.outputDamaged(), c.told == Told::damaged);
    if (c.told != Told::nothing) EXPECT_EQ(e.outputName(), path("out.bmp")) << "what it tells is of the output";
    EXPECT_EQ(e.leftover(), "");
  }

  const std::vector<std::string>& journal = files.journal();
  const std::string failed = std::string(operationName(c.fault.operation)) + " " + c.failingFile + " failed";
  const auto at = std::find(journal.begin(), journal.end(), failed);
  ASSERT_NE(at, journal.end()) << "no " << failed;

  // Open when the call failed: opened or created, and not closed; the file of a failed open,
  // create or close is not.
  std::vector<std::string> open;
  for (auto it = journal.begin(); it != at; ++it) {
    const std::string file = it->substr(it->find(' ') + 1);
    if (it->rfind("open ", 0) == 0 || it->rfind("create-replacement ", 0) == 0) open.push_back(file);
    if (it->rfind("close ", 0) == 0) open.erase(std::find(open.begin(), open.end(), file));
  }
  if (c.fault.operation == Operation::close) open.erase(std::find(open.begin(), open.end(), c.failingFile));

  // After it: nothing but the closes of those files, in reverse order of opening; nothing retried.
  std::vector<std::string> expectedTail;
  for (auto it = open.rbegin(); it != open.rend(); ++it) expectedTail.push_back("close " + *it);
  EXPECT_EQ(std::vector<std::string>(at + 1, journal.end()), expectedTail);

  // The output is as it was wherever the error says so, and under both its names in place;
  // nothing is left beside it.
  const Bytes out = readFile(path("out.bmp"));
  if (c.told == Told::damaged) {
    EXPECT_FALSE(out == (Bytes{'o', 'l', 'd'})) << "told damaged, and changed";
  } else {
    EXPECT_TRUE(out == (Bytes{'o', 'l', 'd'})) << "byte for byte";
  }
  std::vector<std::string> entries = {"bg.bmp", "insert.bmp", "mask.dat", "out.bmp"};
  if (c.inPlace) {
    EXPECT_TRUE(readFile(path("other.bmp")) == out) << "the other name";
    entries.insert(entries.begin() + 3, "other.bmp");
  }
  EXPECT_EQ(folderEntries(), entries);

  // Nothing is left open in the real layer.
  for (const char* name : {"bg.bmp", "mask.dat", "insert.bmp", "out.bmp"})
    EXPECT_NO_THROW(real.openForReading(path(name))->close()) << name;
}

// A failure that is not the layer's own, where the layer cannot delete its new file: the error
// names that file, beside an output that is kept.
TEST_F(FaultRun, AFailureNotTheLayersOwnNamesTheFileItLeaves) {
  for (const bool outOfMemory : {false, true}) {
    SCOPED_TRACE(outOfMemory ? "no memory" : "a read error");
    for (const std::string& name : folderEntries())
      if (isTemporaryName(name)) std::filesystem::remove(path(name));
    FaultySaveCalls calls({{Call::unlink, EACCES}});
    NativeFileLayer real(calls);
    FaultFileLayer files(real, Fault{Operation::read, 45, FileErrorCause::hardIO, EIO, outOfMemory});
    try {
      composePictures(job("bg.bmp", "mask.dat", "insert.bmp", "out.bmp"), files);
      ADD_FAILURE() << "the run succeeded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.cause(), outOfMemory ? FileErrorCause::generic : FileErrorCause::hardIO);
      EXPECT_EQ(e.fileName(), outOfMemory ? path("out.bmp") : std::string());
      EXPECT_TRUE(e.outputKept());
      EXPECT_EQ(e.outputName(), path("out.bmp"));
      EXPECT_FALSE(e.outputDamaged());
      std::vector<std::string> left;
      for (const std::string& name : folderEntries())
        if (isTemporaryName(name)) left.push_back(path(name));
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(e.leftover(), left[0]);
    }
    EXPECT_TRUE(readFile(path("out.bmp")) == (Bytes{'o', 'l', 'd'}));
  }
}

constexpr auto kNothing = Told::nothing, kKept = Told::kept, kDamaged = Told::damaged;

INSTANTIATE_TEST_SUITE_P(
    EachOperation, InjectedFaults,
    ::testing::Values(
        FaultCase{"OpenFirst", {Operation::open, 1, FileErrorCause::accessDenied, EACCES}, "bg.bmp", true, kNothing},
        FaultCase{"OpenThird", {Operation::open, 3, FileErrorCause::tooManyOpenFiles, EMFILE}, "insert.bmp", true,
                  kNothing},
        FaultCase{"Check", {Operation::check, 1, FileErrorCause::sharingViolation, kNoOsError}, "out.bmp", true,
                  kNothing},
        FaultCase{"Create", {Operation::create, 1, FileErrorCause::accessDenied, EACCES}, "out.bmp", true, kNothing},
        FaultCase{"ReadFirst", {Operation::read, 1, FileErrorCause::hardIO, EIO}, "bg.bmp", false, kNothing},
        FaultCase{"Length", {Operation::length, 2, FileErrorCause::hardIO, EIO}, "mask.dat", false, kNothing},
        // From here on the save has begun: the error tells what it left.
        FaultCase{"ReadLater", {Operation::read, 45, FileErrorCause::hardIO, EIO}, "insert.bmp", false, kKept},
        FaultCase{"OutOfMemoryAtARead", {Operation::read, 45, FileErrorCause::generic, 0, true}, "insert.bmp", false,
                  kKept},
        FaultCase{"WriteFirst", {Operation::write, 1, FileErrorCause::diskFull, ENOSPC}, "out.bmp", true, kKept},
        FaultCase{"WriteLater", {Operation::write, 12, FileErrorCause::diskFull, kNoOsError}, "out.bmp", true, kKept},
        FaultCase{"WriteLast", {Operation::write, 22, FileErrorCause::hardIO, EIO}, "out.bmp", true, kKept},
        FaultCase{"CloseFirst", {Operation::close, 1, FileErrorCause::hardIO, EIO}, "bg.bmp", false, kKept},
        FaultCase{"CloseOutput", {Operation::close, 4, FileErrorCause::diskFull, ENOSPC}, "out.bmp", true, kKept},
        FaultCase{"PutInPlace", {Operation::replace, 1, FileErrorCause::accessDenied, EACCES}, "out.bmp", true, kKept},
        // In place: an input's failure, or no memory, before the first byte is written.
        FaultCase{"InPlaceReadLater", {Operation::read, 45, FileErrorCause::hardIO, EIO}, "insert.bmp", false, kKept,
                  true},
        FaultCase{"InPlaceReadLast", {Operation::read, 66, FileErrorCause::hardIO, EIO}, "insert.bmp", false, kKept,
                  true},
        FaultCase{"InPlaceOutOfMemory", {Operation::read, 45, FileErrorCause::generic, 0, true}, "insert.bmp", false,
                  kKept, true},
        FaultCase{"InPlaceCloseOfAnInput", {Operation::close, 3, FileErrorCause::hardIO, EIO}, "insert.bmp", false,
                  kKept, true},
        FaultCase{"InPlaceWrite", {Operation::write, 1, FileErrorCause::hardIO, EIO}, "out.bmp", true, kKept, true},
        // After the write, the output holds new bytes that were never made durable.
        FaultCase{"InPlaceCloseOutput", {Operation::close, 4, FileErrorCause::hardIO, EIO}, "out.bmp", true, kDamaged,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::test
