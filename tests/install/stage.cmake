# Fixture set-up of the install suite: a fresh installed tree or fresh
# packages of this build tree, made as `make install` and `make package` make
# them.
#   cmake -DWHAT=prefix -DBUILD=<build tree> -DOUTPUT=<dir> -P stage.cmake
#   cmake -DWHAT=packages -DBUILD=<build tree> -DOUTPUT=<dir> -P stage.cmake
file(REMOVE_RECURSE ${OUTPUT})
if(WHAT STREQUAL "prefix")
  set(command ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUTPUT} --strip)
elseif(WHAT STREQUAL "packages")
  set(command ${CMAKE_COMMAND} -DBUILD=${BUILD} -DOUTPUT=${OUTPUT}
              -P ${CMAKE_CURRENT_LIST_DIR}/../../packaging/make-packages.cmake)
else()
  message(FATAL_ERROR "WHAT must be prefix or packages, not \"${WHAT}\"")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${command} failed: ${status}")
endif()
