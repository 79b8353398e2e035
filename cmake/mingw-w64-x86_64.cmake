# Cross build for 64-bit Windows with Debian's mingw-w64 compilers. The -posix
# variants are needed: the win32 thread model of GCC 12 has no std::thread.
# QSK_MINGW_DEPS names the prefix that scripts/build-mingw-deps fills (ICU,
# pugixml, GoogleTest); header-only libraries are taken from the build
# machine's /usr/include one folder at a time, never the folder as a whole.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QSK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QSK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QSK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QSK_MINGW_TRIPLET}-windres)

if(NOT QSK_MINGW_DEPS)
  set(QSK_MINGW_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/mingw-deps/prefix)
endif()
get_filename_component(QSK_MINGW_DEPS "${QSK_MINGW_DEPS}" ABSOLUTE)
# Kept for the try_compile projects CMake configures with this file.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QSK_MINGW_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${QSK_MINGW_TRIPLET} ${QSK_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
