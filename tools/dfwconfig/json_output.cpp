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

}  // namespace

Json outcomeToJson(const ReadOutcome& outcome) {
  Json records = Json::array();
  forEachRecord(outcome.records,
                [&](const auto& record) { records.push_back(recordToJson(record)); });
  return Json{{"operation", outcome.operation->name},
              {"file", outcome.file},
              {"result", resultToJson(outcome.result)},
              {"records", std::move(records)}};
}

Json infoToJson(const std::vector<std::pair<std::string, std::string>>& entries) {
  Json object = Json::object();
  for (const auto& [key, value] : entries) object[key] = value;
  return object;
}

void writeJson(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace QSK::Tools::DfwConfig
