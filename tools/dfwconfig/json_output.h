// The JSON form of dfwconfig's outcome: one document per read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// Keys stay in the order written: operation, file, result, records.
using Json = nlohmann::ordered_json;

// {"operation", "file", "result": {"status", "params", "text"}, "records",
// "diagnostics"}; each record an object keyed by its field names, each
// diagnostic {"severity", "code", "message", "file", "line", "column",
// "entry"} with null for an unknown line, column or entry.
Json outcomeToJson(const ReadOutcome& outcome);
// One member per (key, value), in order.
Json infoToJson(const std::vector<std::pair<std::string, std::string>>& entries);
// `document` indented by two, with U+FFFD in place of each byte that is not
// valid UTF-8, and a line end.
std::string jsonText(const Json& document);

}  // namespace QSK::Tools::DfwConfig
