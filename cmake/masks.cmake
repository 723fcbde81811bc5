# The three mask files are generated at build time by tools/mkmask.cpp, a host program.
# In the native build it is an ordinary target; a cross build compiles it with the host compiler.
set(TESSALY_MASK_NAMES m170.dat m150.dat m130.dat)

function(tessaly_generate_masks outdir)
  set(files "")
  foreach(name IN LISTS TESSALY_MASK_NAMES)
    list(APPEND files ${outdir}/${name})
  endforeach()

  set(tool_sources ${CMAKE_SOURCE_DIR}/tools/mkmask.cpp ${CMAKE_SOURCE_DIR}/compositor/picture_format.cpp)
  if(CMAKE_CROSSCOMPILING)
    find_program(TESSALY_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
    set(tool ${CMAKE_BINARY_DIR}/host/mkmask)
    add_custom_command(OUTPUT ${tool}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${TESSALY_HOST_CXX} -std=c++20 -O2 -ffp-contract=off -I${CMAKE_SOURCE_DIR} ${tool_sources} -o ${tool}
      DEPENDS ${tool_sources} ${CMAKE_SOURCE_DIR}/compositor/picture_format.h
      COMMENT "Building the host mask generator")
    set(tool_dep ${tool})
  else()
    set(tool $<TARGET_FILE:mkmask>)
    set(tool_dep mkmask)
  endif()

  add_custom_command(OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${tool} ${outdir}
    DEPENDS ${tool_dep}
    COMMENT "Generating the mask files")
  add_custom_target(tessaly_masks ALL DEPENDS ${files})
  set(TESSALY_MASK_FILES ${files} PARENT_SCOPE)
endfunction()
