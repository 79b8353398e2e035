# What the Windows (mingw-w64) build needs beyond the common set-up: the
# Windows version Asio builds for, Winsock, and the DLLs the programs import,
# copied beside them in the build tree and installed with them.

# Windows 10 and later. Asio asks for it, and the W functions the platform
# layer calls are all there.
# ICU is built with UTF-8 as its default codepage (scripts/build-mingw-deps);
# its headers must agree.
add_compile_definitions(_WIN32_WINNT=0x0A00 U_CHARSET_IS_UTF8=1)

# Boost.System is header-only in the Boost we build with; Asio needs Winsock.
find_package(Boost 1.74 REQUIRED)
add_library(Boost::system INTERFACE IMPORTED)
target_link_libraries(Boost::system INTERFACE Boost::headers ws2_32 mswsock)

# The runtime DLLs: the compiler's own (C++ library, unwinder, threads) and
# ICU's, whose import libraries point at them.
set(QSK_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  list(APPEND QSK_RUNTIME_DLLS ${dll_path})
endforeach()
file(GLOB QSK_ICU_DLLS ${QSK_MINGW_DEPS}/bin/icu*.dll ${QSK_MINGW_DEPS}/lib/icu*.dll)
if(NOT QSK_ICU_DLLS)
  message(FATAL_ERROR "no ICU DLLs in ${QSK_MINGW_DEPS}: run scripts/build-mingw-deps")
endif()
list(APPEND QSK_RUNTIME_DLLS ${QSK_ICU_DLLS})

# Debug information lives beside each DLL and program in a file of its own,
# NAME.debug, which debuggers find through the .gnu_debuglink section: wine
# reads the sections of every module a program loads, which for the build
# tree's DLLs with their debug information cost about 40 ms and 49 MB per
# start. The build's own binaries are split as they are linked, the runtime
# DLLs as they are copied; the stripped copies are also what is installed.
set(qsk_keep_debug "${CMAKE_OBJCOPY} --only-keep-debug <TARGET> <TARGET>.debug")
set(qsk_strip_debug "${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=<TARGET>.debug <TARGET>")
foreach(rule CMAKE_CXX_LINK_EXECUTABLE CMAKE_CXX_CREATE_SHARED_LIBRARY
             CMAKE_CXX_CREATE_SHARED_MODULE)
  list(APPEND ${rule} "${qsk_keep_debug}" "${qsk_strip_debug}")
endforeach()

# Sections at page boundaries in the file, so that wine maps the build's
# modules and pages in what runs instead of reading each one whole at every
# start (dfwconfig --quiet ncc, with ICU's data DLL aligned too: 41.3 -> 33.2
# ms, medians of 41 interleaved runs). scripts/build-mingw-deps links ICU's
# DLLs so; the compiler's runtime DLLs come as the toolchain ships them.
add_link_options(LINKER:--file-alignment,4096)

set(qsk_runtime_copies)
foreach(dll IN LISTS QSK_RUNTIME_DLLS)
  get_filename_component(name ${dll} NAME)
  set(copy ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}/${name})
  # A copy made whole (the same time stamp as its source) is split again.
  if(NOT EXISTS ${copy}.debug OR ${dll} IS_NEWER_THAN ${copy})
    file(COPY ${dll} DESTINATION ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
    string(REPLACE "<TARGET>" "${copy}" keep "${qsk_keep_debug}")
    string(REPLACE "<TARGET>" "${copy}" strip "${qsk_strip_debug}")
    separate_arguments(keep UNIX_COMMAND "${keep}")
    separate_arguments(strip UNIX_COMMAND "${strip}")
    execute_process(COMMAND ${keep} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${strip} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  list(APPEND qsk_runtime_copies ${copy})
endforeach()
install(FILES ${qsk_runtime_copies} DESTINATION ${CMAKE_INSTALL_BINDIR})

# The suite runs the Windows programs under wine, in a wine prefix of this
# build tree's own.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run
                                    ${PROJECT_BINARY_DIR}/wineprefix)
endif()
