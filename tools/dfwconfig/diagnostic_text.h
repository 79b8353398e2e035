// The text form of diagnostics, as compilers and linters write them:
//
//   FILE:LINE:COLUMN: warning: MESSAGE [CODE]
//     <the source line>
//     <a caret under the column>
//
// and "FILE: error: MESSAGE [CODE]" when no position is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dfwconfig/diagnostics.h"
#include "tools/dfwconfig/options.h"

namespace QSK::Tools::DfwConfig {

// Where the characters of one line of UTF-8 start: the byte offset of every
// kSpacing-th character is kept, so that finding a character costs a scan of
// at most kSpacing characters however long the line is. Generated files may
// hold a whole document, and every diagnostic about it, on one line.
class LineCharacters {
 public:
  explicit LineCharacters(std::string_view line);

  std::string_view text() const { return line_; }
  std::size_t count() const { return count_; }
  // The byte offset of character `index` (from 0), or the line's size.
  std::size_t offsetOf(std::size_t index) const;

 private:
  static constexpr std::size_t kSpacing = 256;

  std::string_view line_;
  std::vector<std::size_t> marks_;  // offset of characters 0, kSpacing, 2 * kSpacing, ...
  std::size_t count_ = 0;
};

// Writes diagnostics in the text form, reading a file's source lines once
// for each run of diagnostics about it. Used from one thread.
class DiagnosticTextWriter {
 public:
  // `colour`: mark severities, locations and carets with terminal colours.
  explicit DiagnosticTextWriter(bool colour) : colour_(colour) {}

  // Appends the text form of `diagnostic` to `out`. The source line and the
  // caret follow when the line is known and the file can still be read, as
  // it was when the position was found (where the diagnostic knows that);
  // control characters of every text are escaped, so each diagnostic takes
  // its lines and no more. A diagnostic without a file is located at
  // "dfwconfig".
  void append(std::string& out, const Diagnostic& diagnostic);
  // Lets go of the file text kept for the diagnostics so far.
  void forgetSource() {
    sourceFile_.clear();
    source_ = Source();
  }
  // Diagnostics naming `file` show the lines of `path` instead: where the
  // text of `file` is found under another name (the copy of standard input).
  void readSourceFrom(const std::string& file, const std::string& path) {
    sourcePaths_[file] = path;
  }

 private:
  struct Source {
    bool readable = false;
    std::string text;
    std::uint64_t digest = 0;
    std::vector<std::size_t> lineStarts;  // offset of each line's first byte
    // The lines too long to be shown whole that a diagnostic pointed into,
    // by line index.
    std::map<std::size_t, LineCharacters> longLines;
  };
  // The source of `file`, read when it is not the one of the diagnostic
  // before: diagnostics come ordered by file, so each file's text is kept
  // only while its diagnostics are written.
  Source& source(const std::string& file);

  bool colour_;
  std::string sourceFile_;
  Source source_;
  std::map<std::string, std::string> sourcePaths_;
};

// Whether diagnostics on standard error get colours: as `mode` says, and for
// kAuto when standard error is a terminal that shows them and NO_COLOR is
// not set. A Windows console is switched to virtual-terminal processing for
// them (also for kAlways).
bool diagnosticColourWanted(ColourMode mode);

}  // namespace QSK::Tools::DfwConfig
