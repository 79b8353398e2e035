// The diagnostics of dfwconfig: every problem found in a file, from the
// component's findings and from the tool's own checks, in one form that the
// text and JSON writers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "qsk/result.h"
#include "qsk/sequence.h"

namespace QSK::Tools::DfwConfig {

enum class Severity { kError, kWarning };

// "error" or "warning".
const char* severityName(Severity severity);

struct Diagnostic {
  Severity severity = Severity::kError;
  std::string code;         // "DfwConfigReaderErrors.106", or a warning's code ("unknown-name")
  std::string message;      // one line
  std::string file;         // empty when unknown
  std::int32_t line = 0;    // 1-based; 0 when unknown
  std::int32_t column = 0;  // 1-based, in characters; 0 when unknown
  std::string entry;        // the entry name concerned; empty when unknown
  // The edits of the correction the message suggests; empty when none.
  std::vector<Framework::Remoting::ConfigReplacement> replacements = {};
  // The digest of the bytes of `file` that the position describes; 0 when
  // not known.
  std::uint64_t sourceDigest = 0;
  // The other places the message names (in the SARIF and protocol forms;
  // the text and JSON forms have the message alone).
  std::vector<Framework::Remoting::ConfigRelatedLocation> related = {};
};

// The diagnostic of `finding`; its file stays empty when the finding names
// none.
Diagnostic diagnosticOf(Framework::Remoting::ConfigFinding finding);
// The error diagnostic of a failed read whose component reported no error
// finding for it: the result's table and code, its text, at `file`.
// REQUIRES: !result.ok().
Diagnostic diagnosticOfResult(const QSKResult_22_9& result, const std::string& file);

// How many diagnostics of each severity there are.
struct DiagnosticCounts {
  std::size_t errors = 0;
  std::size_t warnings = 0;

  DiagnosticCounts& operator+=(const DiagnosticCounts& more) {
    errors += more.errors;
    warnings += more.warnings;
    return *this;
  }
};

// The diagnostics of one read, gathered one at a time as they are found:
// every one is counted, and only the first `keep` in file, line and column
// order are kept (those without a position first in their file, equal
// places in the order found), so that a limit also bounds the memory
// however many there are. Warnings of the `disabled` codes are dropped;
// errors cannot be.
class DiagnosticCollector {
 public:
  static constexpr std::size_t kKeepAll = static_cast<std::size_t>(-1);

  DiagnosticCollector(std::size_t keep, const std::set<std::string>& disabled)
      : keep_(keep), disabled_(disabled) {}

  void add(Diagnostic diagnostic) { add(std::move(diagnostic), false); }
  // A finding of the read: without a file it concerns the read's file,
  // named by finish().
  void addFinding(Diagnostic diagnostic) { add(std::move(diagnostic), true); }
  // The count of each severity so far.
  const DiagnosticCounts& found() const { return found_; }
  // After the last add(): the kept diagnostics in order, those without a
  // file at `file`; and the files of all that were found.
  std::vector<Diagnostic> finish(const std::string& file, std::set<std::string>& files);

 private:
  struct Kept {
    Diagnostic diagnostic;
    std::size_t order;  // of arrival
  };
  static bool before(const Kept& a, const Kept& b);
  void add(Diagnostic diagnostic, bool atReadFile);

  std::size_t keep_;
  const std::set<std::string>& disabled_;
  std::vector<Kept> kept_;     // a heap whose top is the last in order, at most keep_
  std::vector<Kept> unnamed_;  // findings without a file, in the order found
  std::set<std::string> files_;
  DiagnosticCounts found_;
  std::size_t arrived_ = 0;
};

}  // namespace QSK::Tools::DfwConfig
