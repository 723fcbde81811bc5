# The language level and warnings of every build of the project's C++ sources, and the one
# floating-point flag the blend depends on. Included by the top-level project and by the
# projects built on their own beside it (the host tools of a cross build, the fuzz target).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The blend's products and sum are each rounded to double on their own: no fused multiply-add.
add_compile_options(-ffp-contract=off -Wall -Wextra)
