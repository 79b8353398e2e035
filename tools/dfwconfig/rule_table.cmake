# Writes the table of dfwconfig's rules (every error and warning code a
# diagnostic can carry) from the README's tables "### Errors" and
# "### Warnings", so that --disable, the SARIF rules and the documentation
# name the same codes with the same words.
#   cmake -DREADME=<README.md> -DOUTPUT=<rule_table.inc> -P rule_table.cmake
# Each row becomes {severity, "code", "file kinds", "what", "where or
# example"} (Markdown texts; errors have no file kinds, warnings an
# example); a cell naming several codes ("`X.1`, `.2`") gives one row per
# code.

file(READ "${README}" readme)
# Semicolons would split the list of lines.
string(REPLACE ";" "@SEMICOLON@" readme "${readme}")
string(REPLACE "\n" ";" lines "${readme}")

set(section "")
set(rows "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#")
    set(section "")
    if(line STREQUAL "### Errors")
      set(section error)
    elseif(line STREQUAL "### Warnings")
      set(section warning)
    endif()
    continue()
  endif()
  if(NOT section OR NOT line MATCHES "^\\| `")
    continue()
  endif()
  string(REGEX REPLACE "^\\| (.*) \\|$" "\\1" inner "${line}")
  string(REPLACE " | " ";" cells "${inner}")
  list(GET cells 0 codes)
  if(section STREQUAL "error")
    set(kinds "")
    list(GET cells 1 what)
    list(GET cells 2 example)
    set(severity kError)
  else()
    list(GET cells 1 kinds)
    list(GET cells 2 what)
    list(GET cells 3 example)
    set(severity kWarning)
  endif()
  string(REGEX MATCHALL "`[^`]+`" code_list "${codes}")
  set(prefix "")
  foreach(quoted IN LISTS code_list)
    string(REGEX REPLACE "^`(.*)`$" "\\1" code "${quoted}")
    if(code MATCHES "^\\.")
      set(code "${prefix}${code}")
    else()
      string(REGEX REPLACE "\\.[^.]*$" "" prefix "${code}")
    endif()
    string(APPEND rows "    {Severity::${severity}, \"${code}\", R\"qsk(${kinds})qsk\", "
                       "R\"qsk(${what})qsk\", R\"qsk(${example})qsk\"},\n")
  endforeach()
endforeach()
if(rows STREQUAL "")
  message(FATAL_ERROR "${README} holds no rows under ### Errors and ### Warnings")
endif()
string(REPLACE "@SEMICOLON@" ";" rows "${rows}")
file(WRITE "${OUTPUT}" "// Made from README.md by rule_table.cmake; edit the README.\n${rows}")
