# `make package`: the packages of a build tree, made from its install
# components (see cmake/Packaging.cmake) into OUTPUT, which is emptied first.
# Linux: Debian packages (debian/make-debs.cmake); Windows: a zip and an MSI
# (windows/make-packages.cmake).
#   cmake -DBUILD=<build tree> -DOUTPUT=<dir> -P packaging/make-packages.cmake
if(NOT BUILD OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DBUILD=<build tree> -DOUTPUT=<dir> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(BUILD ${BUILD} ABSOLUTE)
get_filename_component(OUTPUT ${OUTPUT} ABSOLUTE)
if(NOT EXISTS ${BUILD}/packaging/settings.cmake)
  message(FATAL_ERROR "${BUILD} is not a configured build tree")
endif()
include(${BUILD}/packaging/settings.cmake)

# Runs `command` (a list); fails the script with its output when it fails.
function(qsk_run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "WORKING_DIRECTORY;OUTPUT_VARIABLE" "")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    list(JOIN arg_UNPARSED_ARGUMENTS " " shown)
    message(FATAL_ERROR "${shown} failed (${status}):\n${out}\n${err}")
  endif()
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# Installs the install components `components` of the build tree, stripped,
# into `prefix`.
function(qsk_stage prefix)
  foreach(component IN LISTS ARGN)
    qsk_run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --component ${component} --strip)
  endforeach()
endfunction()

file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
set(QSK_WORK ${OUTPUT}/work)
if(QSK_SYSTEM_NAME STREQUAL "Windows")
  include(${CMAKE_CURRENT_LIST_DIR}/windows/make-packages.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian/make-debs.cmake)
endif()
file(REMOVE_RECURSE ${QSK_WORK})
