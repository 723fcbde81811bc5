# Shared by both MinGW-w64 toolchains. TESSALY_MINGW_THREADS picks the compilers' thread model:
# posix (std::mutex and std::thread through winpthreads) or win32 (no threading run time at all).
set(CMAKE_C_COMPILER ${TESSALY_MINGW_PREFIX}-gcc-${TESSALY_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${TESSALY_MINGW_PREFIX}-g++-${TESSALY_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${TESSALY_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TESSALY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# ctest runs every Windows test executable through Wine (32-bit ones through its i386 loader).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
