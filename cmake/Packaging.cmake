# `make package` (packaging/make-packages.cmake) makes the packages of a build
# tree from its install components:
#   KernelUtil, Services  the two framework libraries, a package each on Debian;
#   Runtime               the tool, the component, the message tables, the
#                         schemas, the examples and the tool's documentation;
#   Development           the SDK: headers, the CMake package, the pkg-config
#                         modules, the libraries' link names and import
#                         libraries, the example client.
# The scripts learn what they need of this tree from the file written here.
configure_file(${PROJECT_SOURCE_DIR}/packaging/settings.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/settings.cmake @ONLY)
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/packaging/windows/documents.cmake)
endif()
