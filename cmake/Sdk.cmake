# The installed SDK: libraries with their usage requirements, headers, the
# CMake package QSK and the pkg-config modules. A client finds the installed
# tree with find_package(QSK 22.9 CONFIG COMPONENTS ...) and links
# QSK::KernelUtil and QSK::Services; the component is the imported module
# QSK::DfwConfigReader, for clients that load it, and QSK_MESSAGE_DIR names
# the message tables. Each of the three is a component of the package with
# a targets file of its own, so that a client asks for what it uses and a
# missing one is named.

set(QSK_PACKAGE_DIR_REL ${CMAKE_INSTALL_LIBDIR}/cmake/QSK)

# Installs `target` as the library QSK::<EXPORT_NAME> of the package: the
# binary for running (install component <EXPORT_NAME>, a package of its own),
# the link name and import library for building against it (Development).
# Shared libraries carry the version and, as SONAME, major.minor: the ABI is
# that of one release. A module (the component) goes to the component
# directory instead, with the tool (install component Runtime).
function(qsk_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_NAME" "")
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_EXPORT_NAME})
  set_property(GLOBAL APPEND PROPERTY QSK_PACKAGE_COMPONENTS ${arg_EXPORT_NAME})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "MODULE_LIBRARY")
    # Built where it is installed, and finding the libraries from there.
    file(RELATIVE_PATH libdir_from_component /${QSK_COMPONENT_DIR_REL} /${CMAKE_INSTALL_LIBDIR})
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${QSK_COMPONENT_DIR_REL}
      INSTALL_RPATH "$ORIGIN/${libdir_from_component}")
    install(TARGETS ${target} EXPORT QSK${arg_EXPORT_NAME}Targets
      LIBRARY DESTINATION ${QSK_COMPONENT_DIR_REL} COMPONENT Runtime)
    return()
  endif()
  # A library finds the libraries beside it. Loaded through a program's
  # RUNPATH $ORIGIN/../<libdir>, its $ORIGIN names the same directory in the
  # same words, which the loader has searched already: the libraries it needs
  # from the system then cost one failed look-up there instead of a second
  # round of probes for hardware-specific subdirectories (about 20 system
  # calls). dfwconfig has loaded all of them before, and searches nothing.
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} EXPORT QSK${arg_EXPORT_NAME}Targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${arg_EXPORT_NAME}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${arg_EXPORT_NAME}
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endfunction()

# Installs the pkg-config module `name` from the template `template`, with
# the library `library` (none: empty), which needs the modules `requires`.
# ${pcfiledir} keeps the installed tree relocatable.
function(qsk_pkgconfig_module template name library requires description)
  set(pkgconfig_dir_rel ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH QSK_PC_PREFIX_FROM_PCDIR /${pkgconfig_dir_rel} /)
  string(REGEX REPLACE "/$" "" QSK_PC_PREFIX_FROM_PCDIR "${QSK_PC_PREFIX_FROM_PCDIR}")
  set(QSK_PC_NAME ${name})
  set(QSK_PC_LIBRARY ${library})
  set(QSK_PC_REQUIRES ${requires})
  set(QSK_PC_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${template} ${PROJECT_BINARY_DIR}/cmake/${name}.pc.in
                 @ONLY)
  # The component's file name is known when the build is generated.
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/cmake/${name}.pc
       INPUT ${PROJECT_BINARY_DIR}/cmake/${name}.pc.in)
  install(FILES ${PROJECT_BINARY_DIR}/cmake/${name}.pc DESTINATION ${pkgconfig_dir_rel}
          COMPONENT Development)
endfunction()

# The package files, once every library of the package is declared.
function(qsk_install_package)
  include(CMakePackageConfigHelpers)
  get_property(QSK_PACKAGE_COMPONENTS GLOBAL PROPERTY QSK_PACKAGE_COMPONENTS)
  foreach(component IN LISTS QSK_PACKAGE_COMPONENTS)
    install(EXPORT QSK${component}Targets NAMESPACE QSK:: DESTINATION ${QSK_PACKAGE_DIR_REL}
            COMPONENT Development)
  endforeach()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QSKConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cmake/QSKConfig.cmake
    INSTALL_DESTINATION ${QSK_PACKAGE_DIR_REL}
    PATH_VARS QSK_MESSAGE_DIR_REL)
  # Names carry the release (QSKKernelUtil_22_9): a client of 22.9 takes any
  # 22.9.x and nothing else (README, "The SDK").
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/QSKConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/cmake/QSKConfig.cmake
                ${PROJECT_BINARY_DIR}/cmake/QSKConfigVersion.cmake
          DESTINATION ${QSK_PACKAGE_DIR_REL} COMPONENT Development)

  qsk_pkgconfig_module(qsk.pc.in qsk-kernel QSKKernelUtil_22_9 icu-uc
    "QSK framework kernel library: results, sequences, environment, component loader")
  qsk_pkgconfig_module(qsk.pc.in qsk-services QSKServices_22_9 qsk-kernel
    "QSK framework services: configuration manager, system utilities, regular expressions, message tables, logger")
  # The component is loaded, not linked: the module gives its file and the
  # message tables as variables, and the headers of its interface.
  set(QSK_PC_COMPONENT_FILE ${QSK_COMPONENT_DIR_REL}/$<TARGET_FILE_NAME:DfwConfigReader>)
  qsk_pkgconfig_module(qsk-dfwconfigreader.pc.in qsk-dfwconfigreader "" qsk-services
    "QSK configuration-reader component: its interface, the component file and its message tables")
endfunction()
