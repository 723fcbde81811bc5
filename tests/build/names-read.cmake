# Reads the names file TESSALY_NAMES_FILE as the build does (cmake/names.cmake) and prints each
# name the way the tests of that reading compare it: NAME=[value], a list's items split by ";".
#   cmake -DTESSALY_NAMES_FILE=file -P names-read.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/names.cmake)
foreach(name TESSALY_MASK_NAMES TESSALY_DIST_ROOT TESSALY_BUILD_ROOT)
  message("${name}=[${${name}}]")
endforeach()
