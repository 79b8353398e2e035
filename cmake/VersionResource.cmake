# Version resources of the Windows binaries (VERSIONINFO, compiled with the
# toolchain's windres): file and product version, the build number, names and
# a description, as Explorer's "Details" and inventory tools show them.
# Elsewhere qsk_version_resource does nothing.
if(WIN32)
  enable_language(RC)
endif()

# Gives the program or library `target` a version resource that describes it
# as `description`.
function(qsk_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(QSK_RC_FILE_TYPE VFT_APP)
  else()
    set(QSK_RC_FILE_TYPE VFT_DLL)
  endif()
  # Each of the four numbers of the fixed version holds 16 bits, too few for
  # the build number: it is in the version texts only.
  set(QSK_RC_FIXED_VERSION
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(QSK_RC_VERSION "${PROJECT_VERSION} (build ${QSK_BUILD_NUMBER})")
  set(QSK_RC_DESCRIPTION "${description}")
  set(QSK_RC_INTERNAL_NAME "$<TARGET_FILE_BASE_NAME:${target}>")
  set(QSK_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  target_sources(${target} PRIVATE ${rc})
endfunction()
