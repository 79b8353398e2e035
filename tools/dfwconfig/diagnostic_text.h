// The text form of diagnostics, as compilers and linters write them:
//
//   FILE:LINE:COLUMN: warning: MESSAGE [CODE]
//     <the source line>
//     <a caret under the column>
//
// and "FILE: error: MESSAGE [CODE]" when no position is known.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/dfwconfig/diagnostics.h"

namespace QSK::Tools::DfwConfig {

// Writes diagnostics in the text form, reading each file's source lines once
// per writer. Used from one thread.
class DiagnosticTextWriter {
 public:
  // `colour`: mark severities, locations and carets with terminal colours.
  explicit DiagnosticTextWriter(bool colour) : colour_(colour) {}

  // Appends the text form of `diagnostic` to `out`. The source line and the
  // caret follow when the line is known and the file can still be read;
  // control characters of every text are escaped, so each diagnostic takes
  // its lines and no more. A diagnostic without a file is located at
  // "dfwconfig".
  void append(std::string& out, const Diagnostic& diagnostic);

 private:
  struct Source {
    bool readable = false;
    std::string text;
    std::vector<std::size_t> lineStarts;  // offset of each line's first byte
  };
  const Source& source(const std::string& file);

  bool colour_;
  std::map<std::string, Source> sources_;
};

// Whether diagnostics on standard error get colours: when it is a terminal
// and NO_COLOR is not set.
bool diagnosticColourWanted();

}  // namespace QSK::Tools::DfwConfig
