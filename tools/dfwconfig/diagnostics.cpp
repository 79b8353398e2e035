#include "tools/dfwconfig/diagnostics.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "qsk/message_tables.h"

namespace QSK::Tools::DfwConfig {

const char* severityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

void appendFindings(const QSKSequence<Framework::Remoting::ConfigFinding>& findings,
                    const std::string& file, std::vector<Diagnostic>& diagnostics) {
  for (const Framework::Remoting::ConfigFinding& finding : findings) {
    diagnostics.push_back({finding.error ? Severity::kError : Severity::kWarning, finding.code,
                           finding.message, finding.file.empty() ? file : finding.file,
                           finding.line, finding.column, finding.entry, finding.replacements,
                           finding.source_digest});
  }
}

Diagnostic diagnosticOfResult(const QSKResult_22_9& result, const std::string& file) {
  const std::optional<std::string> table = QSK::Messages::messageTableName_22_9(result.tableId());
  std::string code =
      table ? *table + "." + std::to_string(result.code()) : std::to_string(result.status());
  return {Severity::kError, std::move(code), result.toString(0, 0), file, 0, 0, {}};
}

void sortDiagnostics(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
                   });
}

DiagnosticCounts countDiagnostics(const std::vector<Diagnostic>& diagnostics) {
  DiagnosticCounts counts;
  for (const Diagnostic& diagnostic : diagnostics) {
    ++(diagnostic.severity == Severity::kError ? counts.errors : counts.warnings);
  }
  return counts;
}

void removeDisabled(std::vector<Diagnostic>& diagnostics, const std::set<std::string>& disabled) {
  if (disabled.empty()) return;
  std::erase_if(diagnostics, [&](const Diagnostic& d) {
    return d.severity == Severity::kWarning && disabled.count(d.code) > 0;
  });
}

bool hasWarning(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == Severity::kWarning; });
}

}  // namespace QSK::Tools::DfwConfig
