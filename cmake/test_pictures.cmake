# Test pictures made by ImageMagick from its built-in images, into the build folder.
#
#   tessaly_test_pictures(TARGET DIR NAME "ARGUMENTS" [NAME "ARGUMENTS"...])
#
# makes DIR/NAME by `convert ARGUMENTS` followed at once by the path (so ARGUMENTS ends with the
# output format, e.g. "BMP3:"), for each pair, and a target TARGET, built by default, for all.
function(tessaly_test_pictures target dir)
  find_program(TESSALY_CONVERT NAMES convert-im6.q16 convert REQUIRED)
  set(outputs "")
  set(commands "")
  set(recipes ${ARGN})
  while(recipes)
    list(POP_FRONT recipes name arguments)
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    list(POP_BACK arguments format)
    list(APPEND outputs ${dir}/${name})
    list(APPEND commands COMMAND ${TESSALY_CONVERT} ${arguments} ${format}${dir}/${name})
  endwhile()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${commands}
    COMMENT "Making the test pictures in ${dir}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
