#include "tools/dfwconfig/json_output.h"

#include "tools/dfwconfig/record_fields.h"

namespace QSK::Tools::DfwConfig {
namespace {

Json resultToJson(const QSKResult_22_9& result) {
  Json params = Json::array();
  for (int i = 0; i < result.paramCount(); ++i) params.push_back(result.param(i));
  return Json{
      {"status", result.status()}, {"params", std::move(params)}, {"text", result.toString(0, 1)}};
}

template <typename Record>
Json recordToJson(const Record& record) {
  Json object = Json::object();
  visitFields(record, [&](const char* group, const char* name, const auto& value) {
    (group == nullptr ? object : object[group])[name] = value;
  });
  return object;
}

Json nullWhenZero(std::int32_t number) { return number > 0 ? Json(number) : Json(nullptr); }

Json diagnosticToJson(const Diagnostic& diagnostic) {
  return Json{{"severity", severityName(diagnostic.severity)},
              {"code", diagnostic.code},
              {"message", diagnostic.message},
              {"file", diagnostic.file},
              {"line", nullWhenZero(diagnostic.line)},
              {"column", nullWhenZero(diagnostic.column)},
              {"entry", diagnostic.entry.empty() ? Json(nullptr) : Json(diagnostic.entry)}};
}

}  // namespace

Json outcomeToJson(const ReadOutcome& outcome) {
  Json records = Json::array();
  forEachRecord(outcome.records,
                [&](const auto& record) { records.push_back(recordToJson(record)); });
  Json diagnostics = Json::array();
  for (const Diagnostic& diagnostic : outcome.diagnostics) {
    diagnostics.push_back(diagnosticToJson(diagnostic));
  }
  return Json{{"operation", outcome.operation->name},
              {"file", outcome.file},
              {"result", resultToJson(outcome.result)},
              {"records", std::move(records)},
              {"diagnostics", std::move(diagnostics)}};
}

Json infoToJson(const std::vector<std::pair<std::string, std::string>>& entries) {
  Json object = Json::object();
  for (const auto& [key, value] : entries) object[key] = value;
  return object;
}

std::string jsonText(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace QSK::Tools::DfwConfig
