#pragma once
// The blend run read literally: every pixel its own 3-byte read from each input and 3-byte write,
// every row fill its own 2-byte reads and write, the arithmetic written out here. The reference
// that the tests compare composePictures with, and the slow end of the benchmarks. Inputs are read
// with their pixels at byte 54.
#include "compositor/compose.h"

namespace tessaly::test {

void composeLiterally(const ComposeJob& job, FileLayer& files);

}  // namespace tessaly::test
