# tessaly_sub_build(NAME SOURCE_DIR BINARY_DIR PRODUCT [CMAKE_ARG...])
# A CMake project of the tree built on its own, beside this build, as the target NAME: configured
# with the given arguments (another compiler, no cross toolchain), and built at every build of
# this one, so that its own dependency tracking decides what is out of date. PRODUCT is the file
# it makes, for the commands that use it.
include(ExternalProject)
function(tessaly_sub_build name source_dir binary_dir product)
  ExternalProject_Add(${name}
    SOURCE_DIR ${source_dir}
    BINARY_DIR ${binary_dir}
    CMAKE_ARGS ${ARGN}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${product})
endfunction()
