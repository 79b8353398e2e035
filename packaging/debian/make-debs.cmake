# The Debian packages of a Linux build tree, included by make-packages.cmake:
#   lib<name>-<soversion>  one per framework library, named after its SONAME,
#                          with its shlibs file and the ldconfig trigger;
#   qsk-dfwconfig          the tool, the component (in a directory of the
#                          product's own), message tables, schemas, examples,
#                          dfwconfig(1) and the bash completion;
#   qsk-dfwconfig-dev      the SDK.
# Each is staged from install components under work/debian/<package>, as
# Debian's own tools lay packages out, so that dpkg-shlibdeps finds the
# libraries and shlibs files of the packages built beside it. dpkg-deb builds
# them; no package has maintainer scripts.
find_program(QSK_DPKG dpkg REQUIRED)
find_program(QSK_DPKG_DEB dpkg-deb REQUIRED)
find_program(QSK_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
find_program(QSK_GZIP gzip REQUIRED)
find_program(QSK_PATCHELF patchelf REQUIRED)

set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(maintainer "QSK remoting maintainers <remoting@qsk.invalid>")
qsk_run(${QSK_DPKG} --print-architecture OUTPUT_VARIABLE arch)

# The version is the changelog's latest; its upstream part must be this
# build's, so that the changelog cannot fall behind a release.
file(STRINGS ${changelog} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^qsk-dfwconfig \\(([^)]+)\\) ")
  message(FATAL_ERROR "${changelog}: no version on its first line")
endif()
set(deb_version ${CMAKE_MATCH_1})
if(NOT deb_version MATCHES "^${QSK_VERSION}-[0-9]+$")
  message(FATAL_ERROR "${changelog} is at ${deb_version}; the build is ${QSK_VERSION}: add an entry")
endif()

# dpkg-shlibdeps finds the libraries of a binary by the names in its dynamic
# section, and cannot follow a name that is a path from the binary's own
# directory (dfwconfig names the framework libraries so, see
# cmake/ProgramLayout.cmake). Such a binary of `package` is replaced in
# the list `files_var` by a copy, outside the package, that names them by
# their file name, the SONAME that the linker wrote.
function(qsk_shlibdeps_view package files_var)
  set(files)
  foreach(file IN LISTS ${files_var})
    execute_process(COMMAND ${QSK_PATCHELF} --print-needed ${file} RESULT_VARIABLE status
                    OUTPUT_VARIABLE needed ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "patchelf --print-needed ${file} failed (${status}):\n${err}")
    endif()
    string(REPLACE "\n" ";" needed "${needed}")
    set(renames)
    foreach(name IN LISTS needed)
      if(name MATCHES "/")
        get_filename_component(file_name "${name}" NAME)
        list(APPEND renames --replace-needed "${name}" "${file_name}")
      endif()
    endforeach()
    if(renames)
      # A DEBIAN directory makes the copy's root a package tree to dpkg-shlibdeps.
      set(view_root ${QSK_WORK}/shlibdeps/${package})
      file(RELATIVE_PATH relative ${QSK_WORK}/debian/${package} ${file})
      file(MAKE_DIRECTORY ${view_root}/DEBIAN)
      get_filename_component(directory ${view_root}/${relative} DIRECTORY)
      file(COPY ${file} DESTINATION ${directory})
      qsk_run(${QSK_PATCHELF} ${renames} ${view_root}/${relative})
      set(file ${view_root}/${relative})
    endif()
    list(APPEND files ${file})
  endforeach()
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()

set(packages)
# Declares a package: NAME, the install COMPONENTS it holds, SECTION, DEPENDS
# beyond what dpkg-shlibdeps finds, LIBRARY (the base name of the library a
# library package holds) and DESCRIPTION (summary line, then the text).
macro(qsk_deb_package)
  cmake_parse_arguments(pkg "" "NAME;SECTION;LIBRARY;DESCRIPTION" "COMPONENTS;DEPENDS" ${ARGN})
  list(APPEND packages ${pkg_NAME})
  foreach(field COMPONENTS SECTION LIBRARY DESCRIPTION DEPENDS)
    set(${pkg_NAME}_${field} "${pkg_${field}}")
  endforeach()
endmacro()

# Library packages are named after the SONAME: lower case, "_" as "-", and a
# "-" before the version because the name ends in a digit.
foreach(library KernelUtil Services)
  string(REPLACE "." "-" stem "${QSK_VERSION_MAJOR_MINOR}")
  string(TOLOWER "libqsk${library}-${stem}-${QSK_VERSION_MAJOR_MINOR}" name)
  set(${library}_package ${name})
endforeach()

qsk_deb_package(NAME ${KernelUtil_package} COMPONENTS KernelUtil SECTION libs
  LIBRARY QSKKernelUtil_22_9
  DESCRIPTION "kernel library of the QSK framework stand-in
The kernel utility library of the QSK framework stand-in: results, sequences
and texts, the framework environment and the component loader that hosts
load QSK components with.")
qsk_deb_package(NAME ${Services_package} COMPONENTS Services SECTION libs
  LIBRARY QSKServices_22_9
  DESCRIPTION "framework services of the QSK framework stand-in
The services that QSK components call through the kernel: the configuration
manager, path and file utilities, regular expressions, message tables and
the logger.")
qsk_deb_package(NAME qsk-dfwconfig COMPONENTS Runtime SECTION utils
  DESCRIPTION "configuration reader of the QSK remoting layer, with dfwconfig
The component QSK.Framework.Remoting.DfwConfigReader reads the RSM, DSC, SDC
and NCC configuration files of the remoting layer. dfwconfig loads it as the
framework kernel does and prints what it makes of a file, so that operators
can check their configuration. With the message table, the schemas of the
files and of the tool's output, and example files.")
qsk_deb_package(NAME qsk-dfwconfig-dev COMPONENTS Development SECTION libdevel
  # The CMake package imports the component of qsk-dfwconfig; the headers
  # include ICU's.
  DEPENDS "${KernelUtil_package} (= ${deb_version})" "${Services_package} (= ${deb_version})"
          "qsk-dfwconfig (= ${deb_version})" "libicu-dev"
  DESCRIPTION "SDK of the QSK framework stand-in and of the configuration reader
Headers of the kernel library, the framework services and the configuration
reader's interface and records, the CMake package QSK
(find_package(QSK 22.9 CONFIG COMPONENTS KernelUtil Services DfwConfigReader))
and the pkg-config modules qsk-kernel, qsk-services and qsk-dfwconfigreader,
with an example client.")

# The copyright file in the machine-readable format, its licence the
# project's LICENSE below its title and copyright lines.
file(STRINGS ${QSK_SOURCE_DIR}/LICENSE license_lines)
set(license_text)
set(in_terms FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Permission ")
    set(in_terms TRUE)
  endif()
  if(in_terms)
    if(line STREQUAL "")
      string(APPEND license_text "\n .")
    else()
      string(APPEND license_text "\n ${line}")
    endif()
  endif()
endforeach()
# The services library holds pugixml where the build took its static form:
# its copyright lines come from its Debian package, and it has the same
# licence.
set(built_in)
if(QSK_PUGIXML_BUILT_IN)
  set(pugixml_copyright /usr/share/doc/libpugixml-dev/copyright)
  file(READ ${pugixml_copyright} text)
  if(NOT text MATCHES "\nFiles: \\*\nCopyright:([^\n]*(\n [^\n]*)*)\nLicense: Expat\n")
    message(FATAL_ERROR "${pugixml_copyright}: no Expat paragraph for Files: *")
  endif()
  string(APPEND built_in "
Files: usr/lib/*/libQSKServices_22_9.so.*
Copyright:${CMAKE_MATCH_1}
License: Expat
Comment: pugixml, built into the framework services library.
")
endif()
file(WRITE ${QSK_WORK}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: qsk-dfwconfig
Upstream-Contact: ${maintainer}

Files: *
Copyright: 2026 QSK remoting maintainers
License: Expat
${built_in}
License: Expat${license_text}
")
execute_process(COMMAND ${QSK_GZIP} -9nc ${changelog} OUTPUT_FILE ${QSK_WORK}/changelog.Debian.gz
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${changelog} failed")
endif()

# Stage every package first: dpkg-shlibdeps reads the shlibs files of all.
file(WRITE ${QSK_WORK}/debian/control "")
foreach(package IN LISTS packages)
  set(root ${QSK_WORK}/debian/${package})
  qsk_stage(${root}/usr ${${package}_COMPONENTS})
  set(doc ${root}/usr/${QSK_DATAROOTDIR}/doc/${package})
  file(INSTALL ${QSK_WORK}/copyright ${QSK_WORK}/changelog.Debian.gz DESTINATION ${doc}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ MESSAGE_NEVER)
  file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
       DESTINATION ${root}/usr/${QSK_DATAROOTDIR}/lintian/overrides RENAME ${package}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ MESSAGE_NEVER)
  file(MAKE_DIRECTORY ${root}/DEBIAN)
  if(${package}_LIBRARY)
    # Clients take any later release of this SONAME; ldconfig runs once per
    # dpkg run, through its trigger, instead of from maintainer scripts.
    file(WRITE ${root}/DEBIAN/shlibs
         "lib${${package}_LIBRARY} ${QSK_VERSION_MAJOR_MINOR} ${package} (>= ${QSK_VERSION})\n")
    file(WRITE ${root}/DEBIAN/triggers "activate-noawait ldconfig\n")
  endif()
endforeach()

foreach(package IN LISTS packages)
  set(root ${QSK_WORK}/debian/${package})
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT files)
  set(md5sums)
  set(elf_files)
  set(installed_kib 0)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${root}/${file})
      math(EXPR installed_kib "${installed_kib} + 1")
      continue()
    endif()
    file(MD5 ${root}/${file} md5)
    string(APPEND md5sums "${md5}  ${file}\n")
    file(SIZE ${root}/${file} size)
    math(EXPR installed_kib "${installed_kib} + (${size} + 1023) / 1024")
    file(READ ${root}/${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND elf_files ${root}/${file})
    endif()
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")

  set(depends ${${package}_DEPENDS})
  if(elf_files)
    qsk_shlibdeps_view(${package} elf_files)
    qsk_run(${QSK_DPKG_SHLIBDEPS} -O -x${package} ${elf_files}
            WORKING_DIRECTORY ${QSK_WORK} OUTPUT_VARIABLE substvars)
    string(REGEX MATCH "shlibs:Depends=([^\n]*)" found "${substvars}")
    string(REPLACE ", " ";" found_depends "${CMAKE_MATCH_1}")
    list(APPEND depends ${found_depends})
  endif()
  list(JOIN depends ", " depends)

  string(FIND "${${package}_DESCRIPTION}" "\n" summary_end)
  string(SUBSTRING "${${package}_DESCRIPTION}" 0 ${summary_end} summary)
  math(EXPR text_start "${summary_end} + 1")
  string(SUBSTRING "${${package}_DESCRIPTION}" ${text_start} -1 text)
  string(REPLACE "\n" "\n " text " ${text}")

  set(control "Package: ${package}\nSource: qsk-dfwconfig\nVersion: ${deb_version}\n")
  string(APPEND control "Architecture: ${arch}\nMaintainer: ${maintainer}\n")
  string(APPEND control "Installed-Size: ${installed_kib}\n")
  if(depends)
    string(APPEND control "Depends: ${depends}\n")
  endif()
  if(${package}_LIBRARY)
    string(APPEND control "Multi-Arch: same\n")
  endif()
  string(APPEND control "Section: ${${package}_SECTION}\nPriority: optional\n")
  string(APPEND control "Description: ${summary}\n${text}\n")
  file(WRITE ${root}/DEBIAN/control "${control}")

  qsk_run(${QSK_DPKG_DEB} --root-owner-group -Zxz --build ${root}
          ${OUTPUT}/${package}_${deb_version}_${arch}.deb)
endforeach()
