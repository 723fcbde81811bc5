# Brings one dist folder up to date before the end-to-end tests drive its program: ctest builds
# nothing itself, and a test run of one preset drives the programs of both (dist/win32 is filled
# only by the win32 preset), so without this an edit of the program would go untested without a
# word. Refuses, saying so, where that preset's build is not configured. TARGETS names other
# targets of that preset to bring up to date instead (the planted DLLs of the DLL search test).
#   cmake -DSOURCE_DIR=<checkout> -DPRESET=win32 -DBUILD_DIR=<its build folder> [-DTARGETS=a;b] -P dist-up-to-date.cmake
if(NOT DEFINED TARGETS)
  set(TARGETS dist)
endif()
string(REPLACE ";" " " what "${TARGETS}")
if(NOT EXISTS "${BUILD_DIR}/CMakeCache.txt")
  message(FATAL_ERROR "${what} of ${PRESET} cannot be brought up to date: the ${PRESET} preset is not configured "
                      "(cmake --preset ${PRESET}, or make configure); its end-to-end tests would drive a stale program")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset ${PRESET} --target ${TARGETS}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${what} of ${PRESET} could not be brought up to date (the build of the ${PRESET} preset failed)")
endif()
