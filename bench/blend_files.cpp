// blend-files BG MASK INSERT OUT: one blend run with the native file layer.
// Exit 0 on success; on a file error one line on standard error (cause, error code, file name,
// then what a failed save left: ", output kept", ", output may be damaged", ", leftover 'NAME'"),
// on a background or insert that is not a 630 x 630, 24-bit picture one line naming it, and exit 1;
// exit 2 on a wrong command line.
#include <cstdio>
#include <string>

#include "compositor/compose.h"
#include "files/file_error.h"
#include "files/native_file_layer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: blend-files BG MASK INSERT OUT\n");
    return 2;
  }
  const tessaly::ComposeJob job{argv[1], argv[2], argv[3], argv[4], tessaly::buildOutputHeader()};
  tessaly::NativeFileLayer files;
  try {
    tessaly::composePictures(job, files);
  } catch (const tessaly::FileError& e) {
    std::string left;
    if (e.outputKept()) left += ", output kept";
    if (e.outputDamaged()) left += ", output may be damaged";
    if (!e.leftover().empty()) left += ", leftover '" + e.leftover() + "'";
    std::fprintf(stderr, "blend-files: %s, code %ld, file '%s'%s\n", tessaly::causeName(e.cause()), e.osError(),
                 e.fileName().c_str(), left.c_str());
    return 1;
  } catch (const tessaly::PictureRefused& e) {
    std::fprintf(stderr, "blend-files: %s, file '%s'\n",
                 e.verdict() == tessaly::HeaderVerdict::WrongDepth ? "not 24 bits per pixel" : "not 630 x 630 pixels",
                 e.fileName().c_str());
    return 1;
  }
  return 0;
}
