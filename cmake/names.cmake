# The fixed names of tessaly.names as CMake variables of the same names (an array as a list), and
# the paths made of them. The file is read one way only, as the tools' scripts and the Makefile read
# it: bash sources it (with nothing of the caller's environment), and each TESSALY_ variable it then
# holds is taken whole, so that a comment after a value, quotes or a space mean here what they mean
# there. bash writes each as a set() of bracket arguments, which CMake takes as they are. A line
# that bash cannot run (NAME = value, say) stops the configure with bash's own words for it.
# TESSALY_NAMES_FILE names another file to read (the build's tests of this reading).
if(NOT DEFINED TESSALY_NAMES_FILE)
  cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH tessaly_names_root)
  set(TESSALY_NAMES_FILE ${tessaly_names_root}/tessaly.names)
else()
  cmake_path(GET TESSALY_NAMES_FILE PARENT_PATH tessaly_names_root)
endif()
find_program(TESSALY_BASH bash REQUIRED)
execute_process(
  COMMAND env -i ${TESSALY_BASH} --noprofile --norc -c [==[
set -eu
. "$1"
for name in ${!TESSALY_@}; do
  declare -n items=$name
  printf 'set(%s' "$name"
  for item in "${items[@]}"; do printf ' [=[%s]=]' "$item"; done
  printf ')\n'
done]==]
          tessaly.names ${TESSALY_NAMES_FILE}
  OUTPUT_VARIABLE tessaly_names_output ERROR_VARIABLE tessaly_names_error RESULT_VARIABLE tessaly_names_status)
if(NOT tessaly_names_status EQUAL 0 OR NOT tessaly_names_error STREQUAL "")
  # bash's lines indented, so that CMake shows them as they are, unwrapped.
  string(STRIP "${tessaly_names_error}" tessaly_names_error)
  string(REPLACE "\n" "\n  " tessaly_names_error "${tessaly_names_error}")
  message(FATAL_ERROR "${TESSALY_NAMES_FILE} holds a line that is no NAME=value (bash read it so):\n  ${tessaly_names_error}")
endif()
cmake_language(EVAL CODE "${tessaly_names_output}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSALY_NAMES_FILE})

# The scripts find a preset's build by its name under TESSALY_BUILD_ROOT; the presets must build
# it there.
set(tessaly_presets_file ${tessaly_names_root}/CMakePresets.json)
if(DEFINED TESSALY_BUILD_ROOT AND EXISTS ${tessaly_presets_file})
  file(READ ${tessaly_presets_file} tessaly_presets)
  string(JSON tessaly_preset_count LENGTH "${tessaly_presets}" configurePresets)
  math(EXPR tessaly_last_preset "${tessaly_preset_count} - 1")
  foreach(i RANGE ${tessaly_last_preset})
    string(JSON preset_name GET "${tessaly_presets}" configurePresets ${i} name)
    string(JSON preset_dir ERROR_VARIABLE preset_dir_missing GET "${tessaly_presets}" configurePresets ${i} binaryDir)
    set(preset_dir_wanted "\${sourceDir}/${TESSALY_BUILD_ROOT}/${preset_name}")
    if(NOT preset_dir STREQUAL preset_dir_wanted)
      # The details indented, so that CMake shows them unwrapped.
      message(FATAL_ERROR "${tessaly_presets_file} builds a preset where the tools do not look for it:\n"
                          "  preset ${preset_name}: binaryDir \"${preset_dir}\", wanted \"${preset_dir_wanted}\"\n"
                          "  (TESSALY_BUILD_ROOT of ${TESSALY_NAMES_FILE})")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tessaly_presets_file})
endif()

# The dist folder of a Windows build (win64, win32).
function(tessaly_dist_dir build out)
  set(${out} ${tessaly_names_root}/${TESSALY_DIST_ROOT}/${build} PARENT_SCOPE)
endfunction()
# The build folder of a preset (native, win64, win32).
function(tessaly_build_dir preset out)
  set(${out} ${tessaly_names_root}/${TESSALY_BUILD_ROOT}/${preset} PARENT_SCOPE)
endfunction()
