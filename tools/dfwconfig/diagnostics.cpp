/*
 * Brings findings and failed results into the form of Diagnostic and gathers them under a limit.
 * add() counts each diagnostic it does not drop and holds the earliest ones in a heap, while
 * findings without a file wait aside. finish() gives those their file, sorts everything and hands
 * over the first keep_. It empties the lists but not the counts. The set of disabled codes is held
 * by reference and must outlive the collector.
 */
#include "tools/dfwconfig/diagnostics.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

#include "qsk/message_tables.h"

namespace QSK::Tools::DfwConfig {

const char* severityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

Diagnostic diagnosticOf(Framework::Remoting::ConfigFinding finding) {
  // The values go in by position, so their order must match the members of Diagnostic; swapping
  // two strings there would still compile.
  return {finding.error ? Severity::kError : Severity::kWarning,
          std::move(finding.code),
          std::move(finding.message),
          std::move(finding.file),
          finding.line,
          finding.column,
          std::move(finding.entry),
          std::move(finding.replacements),
          finding.source_digest,
          std::move(finding.related)};
}

Diagnostic diagnosticOfResult(const QSKResult_22_9& result, const std::string& file) {
  const std::optional<std::string> table = QSK::Messages::messageTableName_22_9(result.tableId());
  // Without a known table the code within it says nothing, so the status number stands alone.
  std::string code =
      table ? *table + "." + std::to_string(result.code()) : std::to_string(result.status());
  return {Severity::kError, std::move(code), result.toString(0, 0), file, 0, 0, {}};
}

bool DiagnosticCollector::before(const Kept& a, const Kept& b) {
  const Diagnostic& x = a.diagnostic;
  const Diagnostic& y = b.diagnostic;
  // The arrival number breaks ties, so no two entries compare equal and std::sort keeps equal
  // places in the order found.
  return std::tie(x.file, x.line, x.column, a.order) < std::tie(y.file, y.line, y.column, b.order);
}

void DiagnosticCollector::add(Diagnostic diagnostic, bool atReadFile) {
  const bool error = diagnostic.severity == Severity::kError;
  if (!error && disabled_.count(diagnostic.code) > 0) return;
  // Counted before the limit applies, so found() includes diagnostics that are not kept.
  ++(error ? found_.errors : found_.warnings);
  Kept kept{std::move(diagnostic), arrived_++};
  if (atReadFile && kept.diagnostic.file.empty()) {
    // Few (failures before a file was known); placed once the file is.
    unnamed_.push_back(std::move(kept));
    return;
  }
  // Recorded even when the diagnostic itself is not kept, since finish() reports the files of all.
  if (!kept.diagnostic.file.empty()) files_.insert(kept.diagnostic.file);
  if (keep_ == 0) return;
  if (kept_.size() < keep_) {
    kept_.push_back(std::move(kept));
    std::push_heap(kept_.begin(), kept_.end(), before);
  } else if (before(kept, kept_.front())) {
    std::pop_heap(kept_.begin(), kept_.end(), before);
    kept_.back() = std::move(kept);
    std::push_heap(kept_.begin(), kept_.end(), before);
  }
}

std::vector<Diagnostic> DiagnosticCollector::finish(const std::string& file,
                                                    std::set<std::string>& files) {
  // These were never held to the limit, so kept_ may exceed keep_ until the cut after sorting.
  for (Kept& kept : unnamed_) {
    kept.diagnostic.file = file;
    kept_.push_back(std::move(kept));
  }
  if (!unnamed_.empty() && !file.empty()) files_.insert(file);
  unnamed_.clear();
  // The first keep_ of all: those kept above, the unnamed ones among them.
  std::sort(kept_.begin(), kept_.end(), before);
  if (kept_.size() > keep_)
    kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(keep_), kept_.end());
  std::vector<Diagnostic> diagnostics;
  diagnostics.reserve(kept_.size());
  for (Kept& kept : kept_) diagnostics.push_back(std::move(kept.diagnostic));
  kept_.clear();
  files.merge(files_);
  return diagnostics;
}

}  // namespace QSK::Tools::DfwConfig
