// The rules of dfwconfig: every code a diagnostic can carry, with the words
// the README's tables give it (the table is made from them at build time).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/dfwconfig/diagnostics.h"

namespace QSK::Tools::DfwConfig {

struct Rule {
  Severity severity = Severity::kWarning;
  std::string code;  // "unknown-name", "DfwConfigReaderErrors.102"
  // One line: what the rule finds ("a port that is not a whole decimal
  // number from 1 to 65535"), per file kind where a code serves several.
  std::string summary;
  // What the rule finds, with where it is reported (errors) or an example
  // (warnings); plain text and Markdown.
  std::string help;
  std::string helpMarkdown;
};

// Every rule in the README's order, errors first; rows of one code (a code
// of several file kinds) merged into one rule. Built on first use.
std::span<const Rule> rules();
// The rule of `code`, or null.
const Rule* findRule(std::string_view code);

}  // namespace QSK::Tools::DfwConfig
