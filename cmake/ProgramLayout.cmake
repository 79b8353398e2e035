# How a program that hosts the framework finds and binds its libraries at
# start-up: qsk_framework_program(target) gives it the tool's layout. The tool
# takes it, and so does the benchmark that measures the tool's loading alone,
# so that the two load the same way.
#
# The loader looks each symbol up in the program's libraries in the order it
# needs them, and most look-ups at start-up (the C++ library's own among
# them) find their symbol in the C++ or the C library: named first, they are
# found there before the framework's and ICU's libraries are asked
# (dfwconfig --quiet ncc on the example: the C++ library first 3.73M -> 3.46M
# instructions, then the C library second 3.32M -> 3.28M). The compiler driver
# drops a -lc of the command line, so it goes to the linker directly.
#
# The program names the framework libraries by their path from its own
# directory ($ORIGIN/../lib/x86_64-linux-gnu/libQSKServices_22_9.so.22.9) and
# has no RUNPATH, so that the loader searches nothing but its cache. A RUNPATH
# is searched first for every library a program needs, the first time with
# probes of its hardware-specific subdirectories (glibc-hwcaps/x86-64-v4,
# tls/x86_64, ...): 24 system calls that fail (14 files tried in vain, 10
# directories found missing); dfwconfig --quiet ncc makes 142 system calls
# instead of 167. What the framework libraries need from the system is loaded
# before their own needs are looked at (the C++ library is named first and
# brings the maths library), so their RUNPATH is never searched either.
#
# The linker writes a library's SONAME as the entry: the program is linked
# against stand-ins, copies of the libraries whose SONAME is that path
# (LIBRARY.by-path beside each, which the link feature QSK_BY_PATH puts in the
# library's place on the program's command line). Sanitizer runtimes, named
# first in their builds, come from the cache like the C++ library. Rewriting
# the linked program's entries with patchelf instead moves its dynamic symbols
# and strings to a segment of their own (and leaves its GNU property header
# stale), which costs half the gain. dfwconfig --quiet ncc on the example,
# medians of 700 interleaved runs of three copies of each tree: installed
# (stripped) 1895 us before, 1866 us with stand-ins, 1874 us with patchelf;
# build tree 1883, 1848 and 1869 us. Naming the maths library in the tool as
# well cost 20 us more.
#
# The program must lie one directory below the prefix, as bin/ does.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  find_program(QSK_PATCHELF patchelf REQUIRED)
  set(CMAKE_LINK_LIBRARY_USING_QSK_BY_PATH "<LIBRARY>.by-path")
  set(CMAKE_LINK_LIBRARY_USING_QSK_BY_PATH_SUPPORTED TRUE)
endif()
set(QSK_FRAMEWORK_LIBRARIES QSKServices_22_9 QSKKernelUtil_22_9)

# The stand-ins, made once, in the directory of the first program that needs
# them; qsk_framework_stand_ins is the target that makes them.
function(qsk_make_framework_stand_ins)
  file(RELATIVE_PATH libdir_from_bin /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set(stand_ins)
  foreach(library ${QSK_FRAMEWORK_LIBRARIES})
    # Where the library is built (a custom command's output cannot name it
    # by $<TARGET_FILE>).
    get_target_property(version ${library} VERSION)
    set(stand_in ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${CMAKE_SHARED_LIBRARY_PREFIX}${library})
    string(APPEND stand_in ${CMAKE_SHARED_LIBRARY_SUFFIX}.${version}.by-path)
    add_custom_command(OUTPUT ${stand_in}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${library}> ${stand_in}
      COMMAND ${QSK_PATCHELF} --set-soname
              "$ORIGIN/${libdir_from_bin}/$<TARGET_SONAME_FILE_NAME:${library}>" ${stand_in}
      DEPENDS ${library}
      COMMENT "Making the stand-in of ${library} that programs link against by path"
      VERBATIM)
    list(APPEND stand_ins ${stand_in})
  endforeach()
  add_custom_target(qsk_framework_stand_ins DEPENDS ${stand_ins})
  set_property(GLOBAL PROPERTY QSK_FRAMEWORK_STAND_INS ${stand_ins})
endfunction()

function(qsk_framework_program target)
  if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE
      "SHELL:-Wl,--push-state,--no-as-needed -lstdc++ -Wl,-lc -Wl,--pop-state")
  endif()
  if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    return()
  endif()
  if(NOT TARGET qsk_framework_stand_ins)
    qsk_make_framework_stand_ins()
  endif()
  get_property(stand_ins GLOBAL PROPERTY QSK_FRAMEWORK_STAND_INS)
  foreach(library ${QSK_FRAMEWORK_LIBRARIES})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${library} QSK_BY_PATH)
  endforeach()
  add_dependencies(${target} qsk_framework_stand_ins)
  # The stand-in of the services library still needs the kernel library by
  # its SONAME: the linker finds that one in the build tree.
  target_link_options(${target} PRIVATE
    "LINKER:-rpath-link,${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stand_ins})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "")
endfunction()
