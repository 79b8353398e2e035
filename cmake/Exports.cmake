# Start-up cost of the framework libraries: every symbol a library exports and
# refers to itself is looked up by the dynamic loader in every process that
# loads it. qsk_export_api_only(target) keeps the exports to the marked API
# (cmake/framework-exports.map) and binds the library's calls of its own
# functions when it is linked (-Bsymbolic-functions; -fno-semantic-interposition
# lets the compiler do the same within a file). Nobody interposes these
# libraries' functions: a program replaces a service by publishing another,
# not by defining a symbol. Windows DLLs export only what is marked anyway.
include(CheckLinkerFlag)
include(CheckCXXCompilerFlag)
set(QSK_FRAMEWORK_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/framework-exports.map)
if(NOT WIN32)
  check_linker_flag(CXX "LINKER:--version-script=${QSK_FRAMEWORK_EXPORTS_MAP}"
                    QSK_LINKER_HAS_VERSION_SCRIPT)
  check_linker_flag(CXX "LINKER:-Bsymbolic-functions" QSK_LINKER_HAS_BSYMBOLIC_FUNCTIONS)
  check_linker_flag(CXX "LINKER:--exclude-libs,ALL" QSK_LINKER_HAS_EXCLUDE_LIBS)
  check_cxx_compiler_flag(-fno-semantic-interposition QSK_CXX_HAS_NO_SEMANTIC_INTERPOSITION)
endif()

function(qsk_export_api_only target)
  if(QSK_LINKER_HAS_VERSION_SCRIPT)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${QSK_FRAMEWORK_EXPORTS_MAP}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QSK_FRAMEWORK_EXPORTS_MAP})
  endif()
  if(QSK_LINKER_HAS_BSYMBOLIC_FUNCTIONS)
    target_link_options(${target} PRIVATE "LINKER:-Bsymbolic-functions")
  endif()
  # What a static library (pugixml, the platform layer) brings along stays
  # inside: it is no part of the API.
  if(QSK_LINKER_HAS_EXCLUDE_LIBS)
    target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")
  endif()
  if(QSK_CXX_HAS_NO_SEMANTIC_INTERPOSITION)
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()
