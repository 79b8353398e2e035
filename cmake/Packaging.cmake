# Debian packages (`make package`), made by CPack from the install rules:
#   qsk-dfwconfig      the tool, the libraries, the component, the message
#                      table, the examples, dfwconfig(1) and the bash completion
#                      (install component Runtime, the default);
#   qsk-dfwconfig-dev  the SDK: headers, the CMake package, the pkg-config
#                      modules, the libraries' link names and the example
#                      consumer (install component Development).
# The runtime package depends on the Debian packages of the libraries its
# binaries load, as dpkg-shlibdeps finds them.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qsk-dfwconfig)
set(CPACK_PACKAGE_VENDOR "QSK framework")
set(CPACK_PACKAGE_CONTACT "QSK remoting maintainers <remoting@qsk.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME qsk-dfwconfig)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The first line of a description is the package's summary.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "Configuration reader of the QSK remoting layer, with its host tool dfwconfig
The component QSK.Framework.Remoting.DfwConfigReader reads the RSM, DSC, SDC
and NCC configuration files of the remoting layer. dfwconfig loads it as the
framework kernel does and prints what it makes of a file, so that operators
can check their configuration. With the kernel and services libraries of the
framework stand-in, the message table and example files.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME qsk-dfwconfig-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The installed headers include ICU's.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libicu-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "SDK of the QSK framework stand-in and of the configuration reader
Headers of the kernel library, the framework services and the configuration
reader's interface and records, the CMake package QSK
(find_package(QSK 22.9 CONFIG)) and the pkg-config modules qsk-kernel and
qsk-services, with an example client.")

include(CPack)
cpack_add_component(Runtime DISPLAY_NAME "Tool and libraries")
cpack_add_component(Development DISPLAY_NAME "SDK" DEPENDS Runtime)
