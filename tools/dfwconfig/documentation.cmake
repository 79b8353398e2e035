# The manual page dfwconfig(1) and the bash completion, both made from the
# built tool's --help so that they always list what the tool accepts (the
# page adds examples and files from dfwconfig.h2m). They are
# placed in the build tree where the installed tree has them. Both run the
# tool, so a cross build (whose tool cannot run here) has neither.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

set(dfwconfig_man_dir ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1)
set(dfwconfig_man_page ${dfwconfig_man_dir}/dfwconfig.1.gz)
set(dfwconfig_completion
    ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/bash-completion/completions/dfwconfig)

# The page's list of files names the directories of this build's layout.
set(dfwconfig_h2m ${CMAKE_CURRENT_BINARY_DIR}/dfwconfig.h2m)
configure_file(dfwconfig.h2m ${dfwconfig_h2m} @ONLY)

# --version-string: --version would load the component, which the page does
# not need; gzip -n leaves the time stamp out of the compressed page.
add_custom_command(
  OUTPUT ${dfwconfig_man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dfwconfig_man_dir}
  COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
          "--name=read and check the configuration files of the QSK remoting layer"
          --include=${dfwconfig_h2m}
          --output=${dfwconfig_man_dir}/dfwconfig.1 $<TARGET_FILE:dfwconfig>
  COMMAND ${GZIP} -9 -n -f ${dfwconfig_man_dir}/dfwconfig.1
  DEPENDS dfwconfig ${dfwconfig_h2m}
  COMMENT "Writing the manual page dfwconfig(1) from dfwconfig --help"
  VERBATIM)

add_custom_command(
  OUTPUT ${dfwconfig_completion}
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:dfwconfig>
          -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/completion.bash.in
          -DOUTPUT=${dfwconfig_completion} -P ${CMAKE_CURRENT_SOURCE_DIR}/help_completion.cmake
  DEPENDS dfwconfig ${CMAKE_CURRENT_SOURCE_DIR}/completion.bash.in
          ${CMAKE_CURRENT_SOURCE_DIR}/help_completion.cmake
  COMMENT "Writing the bash completion of dfwconfig from dfwconfig --help"
  VERBATIM)

add_custom_target(dfwconfig_documentation ALL DEPENDS ${dfwconfig_man_page} ${dfwconfig_completion})

install(FILES ${dfwconfig_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dfwconfig_completion}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
