# The documents of the Windows form, in the top folder of its installed tree
# (and so of the zip and of the MSI): README.txt, LICENSE.txt and
# THIRD-PARTY-NOTICES.txt, with Windows line ends. The notices are the
# licences of what the product ships beside its own code: ICU and the GCC
# and mingw-w64 run-time DLLs, and pugixml and CLI11 built into it. They come
# from the sources that scripts/build-mingw-deps built and from the Debian
# packages of the toolchain and of CLI11.
set(dir ${PROJECT_BINARY_DIR}/packaging/windows)

# Writes `text` to `file` with every line ended by CR LF.
function(qsk_write_windows_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

set(QSK_VERSION ${PROJECT_VERSION})
file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
qsk_write_windows_text(${dir}/README.txt "${readme}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
qsk_write_windows_text(${dir}/LICENSE.txt "${licence}")

get_filename_component(mingw_sources ${QSK_MINGW_DEPS}/../src ABSOLUTE)
set(notices
  "ICU (icuuc72.dll, icudt72.dll)|${mingw_sources}/icu/unpacked/LICENSE"
  "pugixml (in libQSKServices_22_9.dll)|${mingw_sources}/pugixml/unpacked/LICENSE.md"
  "CLI11 (in dfwconfig.exe)|/usr/share/doc/libcli11-dev/copyright")
# The toolchain's run-time DLLs: the copyright file of the Debian package
# that ships each, or of the package of its source that holds it.
find_program(QSK_DPKG_QUERY dpkg-query REQUIRED)
foreach(dll IN LISTS QSK_RUNTIME_DLLS)
  get_filename_component(name ${dll} NAME)
  get_filename_component(dll ${dll} REALPATH)
  if(name MATCHES "^icu")
    continue()
  endif()
  execute_process(COMMAND ${QSK_DPKG_QUERY} -S ${dll} OUTPUT_VARIABLE owner
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  set(copyright /usr/share/doc/${owner}/copyright)
  if(NOT EXISTS ${copyright})
    execute_process(COMMAND ${QSK_DPKG_QUERY} -W -f=\${source:Package} ${owner}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(copyright /usr/share/doc/${source}-common/copyright)
  endif()
  list(APPEND notices "${name}|${copyright}")
endforeach()

set(text "Licences of the libraries shipped with the QSK remoting configuration reader\n")
foreach(notice IN LISTS notices)
  string(REPLACE "|" ";" notice "${notice}")
  list(GET notice 0 what)
  list(GET notice 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no licence text for ${what}: ${file} is missing")
  endif()
  file(READ ${file} licence)
  string(APPEND text "\n\n======== ${what}\n======== from ${file}\n\n${licence}")
endforeach()
qsk_write_windows_text(${dir}/THIRD-PARTY-NOTICES.txt "${text}")

install(FILES ${dir}/README.txt ${dir}/LICENSE.txt ${dir}/THIRD-PARTY-NOTICES.txt DESTINATION .)
