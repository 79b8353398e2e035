// The diagnostics of dfwconfig: every problem found in a file, from the
// component's findings and from the tool's own checks, in one form that the
// text and JSON writers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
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
};

// Appends one diagnostic per finding, in order. A finding that names no file
// is taken to concern `file`, the file the read worked on.
void appendFindings(const QSKSequence<Framework::Remoting::ConfigFinding>& findings,
                    const std::string& file, std::vector<Diagnostic>& diagnostics);
// The error diagnostic of a failed read whose component reported no error
// finding for it: the result's table and code, its text, at `file`.
// REQUIRES: !result.ok().
Diagnostic diagnosticOfResult(const QSKResult_22_9& result, const std::string& file);
// Orders `diagnostics` by file, line and column; those without a position
// come first in their file, and equal places keep their order.
void sortDiagnostics(std::vector<Diagnostic>& diagnostics);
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
DiagnosticCounts countDiagnostics(const std::vector<Diagnostic>& diagnostics);
// Removes the warnings whose code is in `disabled`; errors stay.
void removeDisabled(std::vector<Diagnostic>& diagnostics, const std::set<std::string>& disabled);
// Whether any of `diagnostics` is a warning.
bool hasWarning(const std::vector<Diagnostic>& diagnostics);

}  // namespace QSK::Tools::DfwConfig
