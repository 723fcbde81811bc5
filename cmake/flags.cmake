# The language level and warnings of every build of the project's C++ sources, and the one
# floating-point flag the blend depends on. Included by the top-level project and by the
# projects built on their own beside it (the host tools of a cross build, the fuzz target).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The blend's products and sum are each rounded to double on their own: no fused multiply-add.
add_compile_options(-ffp-contract=off -Wall -Wextra)

if(WIN32)
  # The Windows builds, hardened, and the same bytes from the same sources wherever and whenever
  # they are built:
  # - a stack protector in every function with an array or an address taken, at compile and link
  #   time (the link brings its run time, libssp, which -static links in; the program that ships
  #   takes the guard and its failure routine from framework/stack_guard.cpp instead, whose
  #   comment says why, and the test programs keep libssp's);
  # - address space layout randomisation (DYNAMIC_BASE, and in the 64-bit build addresses above
  #   4 GB, HIGH_ENTROPY_VA), no execution of data (NX_COMPAT), and terminal-server aware, said
  #   explicitly rather than left to the linker's defaults;
  # - no time stamp in the headers (TimeDateStamp stays 0, so the checksum is the same too), and
  #   no build folder in the objects.
  add_compile_options(-fstack-protector-strong "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--tsaware -Wl,--no-insert-timestamp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
endif()
