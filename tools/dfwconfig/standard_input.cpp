/*
 * Rewrites a finished outcome in place so that its texts show one name instead of another, by
 * plain substring replacement.
 */
#include "tools/dfwconfig/standard_input.h"

#include <string_view>

namespace QSK::Tools::DfwConfig {
namespace {

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty: an empty text is found at every position and the loop would
  // not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

void showAs(ReadOutcome& outcome, const std::string& path, const std::string& name) {
  outcome.file = replaced(std::move(outcome.file), path, name);
  outcome.sourcePath = path;
  const QSKResult_22_9& result = outcome.result;
  if (!result.ok() && result.paramCount() > 0) {
    // `result` refers to outcome.result, so the new result is completed from it before being moved
    // over it.
    QSKResult_22_9 shown(result.status(), result.tableId(), result.code());
    for (int i = 0; i < result.paramCount(); ++i)
      shown.addParam(replaced(result.param(i), path, name));
    outcome.result = std::move(shown);
  }
  for (Diagnostic& diagnostic : outcome.diagnostics) {
    diagnostic.file = replaced(std::move(diagnostic.file), path, name);
    diagnostic.message = replaced(std::move(diagnostic.message), path, name);
    for (auto& replacement : diagnostic.replacements) {
      replacement.file = replaced(std::move(replacement.file), path, name);
    }
    for (auto& place : diagnostic.related) place.file = replaced(std::move(place.file), path, name);
  }
  // The elements of a set cannot be changed in place, so a new set is built; names that become
  // equal merge.
  std::set<std::string> files;
  for (const std::string& file : outcome.files) files.insert(replaced(file, path, name));
  outcome.files = std::move(files);
}

}  // namespace QSK::Tools::DfwConfig
