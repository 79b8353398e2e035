#include "tools/dfwconfig/rules.h"

#include <vector>

namespace QSK::Tools::DfwConfig {
namespace {

// One row of the README's tables, as Markdown.
struct Row {
  Severity severity;
  const char* code;
  const char* kinds;   // the file kinds of a warning ("RSM"); empty for errors
  const char* what;    // what the rule finds
  const char* detail;  // where an error is reported, or a warning's example
};

constexpr Row kRows[] = {
#include "rule_table.inc"
};

// Markdown code spans as the text they hold.
std::string plainText(std::string_view markdown) {
  std::string text;
  for (const char c : markdown) {
    if (c != '`') text.push_back(c);
  }
  return text;
}

// The clause of `what` before the consequence it names after ": ".
std::string_view firstClause(std::string_view what) {
  const std::size_t colon = what.find(": ");
  return colon == std::string_view::npos ? what : what.substr(0, colon);
}

void appendRow(Rule& rule, const Row& row, bool merged) {
  const std::string kind = merged ? std::string(row.kinds) + ": " : std::string();
  const std::string_view detailLabel = row.severity == Severity::kError ? "Where: " : "Example: ";
  const std::string_view separator = rule.summary.empty() ? "" : "; ";
  rule.summary += std::string(separator) + kind + plainText(firstClause(row.what));
  std::string markdown = kind + row.what + ".";
  if (*row.detail != '\0') {
    markdown += " " + std::string(detailLabel) + row.detail;
    if (!plainText(row.detail).ends_with('.')) markdown += ".";
  }
  if (!rule.help.empty()) {
    rule.help += "\n";
    rule.helpMarkdown += "\n\n";
  }
  rule.help += plainText(markdown);
  rule.helpMarkdown += markdown;
}

std::vector<Rule> mergedRules() {
  std::vector<Rule> merged;
  for (const Row& row : kRows) {
    bool known = false;
    for (const Rule& rule : merged) known = known || rule.code == row.code;
    if (known) continue;
    std::size_t rows = 0;
    for (const Row& other : kRows) rows += std::string_view(other.code) == row.code;
    Rule rule{row.severity, row.code, {}, {}, {}};
    for (const Row& other : kRows) {
      if (std::string_view(other.code) == row.code) appendRow(rule, other, rows > 1);
    }
    merged.push_back(std::move(rule));
  }
  return merged;
}

}  // namespace

std::span<const Rule> rules() {
  static const std::vector<Rule> all = mergedRules();
  return all;
}

const Rule* findRule(std::string_view code) {
  for (const Rule& rule : rules()) {
    if (rule.code == code) return &rule;
  }
  return nullptr;
}

}  // namespace QSK::Tools::DfwConfig
