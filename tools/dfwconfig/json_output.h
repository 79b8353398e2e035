// The JSON form of dfwconfig's outcome: one document per read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// The document of `outcome`, indented by two, and a line end: {"operation",
// "file", "result": {"status", "params", "text"}, "records", "diagnostics",
// "summary": {"errors", "warnings", "omitted"}, "tool": {"name", "version"}}
// in this order; each record an object keyed by its field names, each
// diagnostic {"severity", "code", "message", "file", "line", "column",
// "entry"} with null for an unknown line, column or entry. The summary counts
// every diagnostic found, also the ones a limit left out ("omitted"). Texts are UTF-8
// with U+FFFD in place of each byte that is not. Built as text, so that
// running out of memory raises std::bad_alloc and leaves nothing behind.
std::string outcomeJsonText(const ReadOutcome& outcome);
// The documents of `outcomes` as one array, the same way.
std::string outcomesJsonText(const std::vector<ReadOutcome>& outcomes);
// One member per (key, value), in order, the same way.
std::string infoJsonText(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace QSK::Tools::DfwConfig
