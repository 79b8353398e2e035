// read_rsm: the RSM file into the group tree, the service table and the
// caller's RSMService records.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/record_text.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/rsm_checks.h"
#include "framework/remoting/dfw/config/rsm_group.h"
#include "framework/remoting/dfw/frame/logger_instance.h"
#include "qsk/services/regexp.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

using QSK::StringUtility::utf8;
using QSK::Util::RegExp::kRegExpFactoryService;
using QSK::Util::RegExp::QSKIRegExpFactoryInterface;
using QSK::Util::RegExp::QSKIRegExpInterface;

constexpr std::int32_t kRejectionLogLevel = 3;

// build_rsm_tree and check_rsm_structure are steps of read_rsm: their trace
// lines name it.
constexpr const char* kReadRsm = "QSK::Framework::Remoting::DfwConfigReader::read_rsm";

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// Reports a refused service name whatever the trace categories: to the
// framework logger, or on standard output when the process has none. The
// message carries the process and thread elements of a trace line as the
// format codes select them, never a time stamp or source location.
void report_rejection(const std::string& reason) {
  get_trace_categories();  // the format mask is valid only after the evaluation
  const std::uint64_t format = get_trace_format();
  std::string message;
  if ((format & trace_format::Np) == 0) {
    message += "pid[" + std::to_string(get_process_id()) + "]";
  }
  if ((format & trace_format::Yt) != 0) {
    message += " tid[" + std::to_string(get_thread_id()) + "]";
  }
  message += ' ';
  message += reason;
  if (QSK::Framework::Logger::QSKILoggerInterface* logger = acquire_logger()) {
    logger->log(message, kRejectionLogLevel);
  } else {
    trace_printf("%s\n", message.c_str());
  }
}

// The factory of a refused request arrives as an empty handle, which the
// narrowing would pass as an empty pointer; it is refused like an object
// without the interface, so the read fails the same way in both cases.
QSKSmartPointer<QSKIRegExpFactoryInterface> regexp_factory(QSKIServiceAccess& access) {
  QSKIService handle = access.getService(kRegExpFactoryService, std::string());
  if (handle.isNull()) {
    QSK::detail::raiseNarrowingFailure(QSKIRegExpFactoryInterface::kInterfaceName, 1);
  }
  return narrow<QSKIRegExpFactoryInterface>(handle);
}

}  // namespace

QSKResult_22_9 DfwConfigReader::read_rsm(icu::UnicodeString& fileName,
                                         QSKSequence<RSMService>& records) {
  ConfigurationLoad load(*this, fileName, "RSM", "RemotingSMConfigFile");
  if (!load.result().ok()) {
    DFW_TRACE(trace_category::rr, load.failure_trace("RSM"));
    return load.optional_file_outcome();
  }
  const std::string file_text = utf8(fileName);

  build_rsm_tree(load.configuration(), load.names());
  load.let_go_of_entries();
  const bool dumps = trace_enabled(trace_category::rr);
  if (dumps) dump_group(rsm_tree_->root(), 0);
  append_rsm_services(records);
  if (dumps) {
    print_rsm();
    dump_group(rsm_tree_->root(), 0);
  }
  return check_rsm_structure(file_text, dumps);
}

void DfwConfigReader::build_rsm_tree(QSKIConfigurationInterface& configuration,
                                     const QSKSequence<icu::UnicodeString>& names) {
  rsm_tree_ = std::make_unique<RSMTree>();
  RSMServiceTable::Update table(rsm_service_table_);
  rsm_node_class_uses_.clear();
  RSMChecks checks(findings_, rsm_node_class_uses_);
  // Reused from entry to entry and value to value.
  std::string name;
  std::string value;
  icu::UnicodeString raw;
  QSKSequence<icu::UnicodeString> raw_values;
  const auto stripped = [&value](const icu::UnicodeString& text) -> std::string_view {
    strings().utf8FromUString(text, value);
    strings().strip(value);
    return value;
  };
  for (const icu::UnicodeString& entry : names) {
    strings().utf8FromUString(entry, name);
    std::int32_t type_code = 0;
    bool is_list = false;
    configuration.getEntryInfo(entry, type_code, is_list);
    if (!is_list) {
      configuration.getString(entry, false, raw);
      const std::string_view text = stripped(raw);
      DFW_TRACE_IN(kReadRsm, trace_category::rr, name << "=" << text);
      RSMEntry& placed = rsm_tree_->place_entry(name);
      rsm_tree_->add_value(placed, text, table);
      checks.value(placed, 0, text);
      continue;
    }
    raw_values.setLength(0);
    configuration.getStringList(entry, false, raw_values);
    if (raw_values.empty()) continue;
    RSMEntry& placed = rsm_tree_->place_entry(name);
    for (std::size_t index = 0; index < raw_values.length(); ++index) {
      const std::string_view text = stripped(raw_values[index]);
      DFW_TRACE_IN(kReadRsm, trace_category::rr, name << "[" << index << "]=" << text);
      rsm_tree_->add_value(placed, text, table);
      checks.value(placed, index, text);
    }
  }
  checks.finish(table);
}

void DfwConfigReader::append_rsm_services(QSKSequence<RSMService>& records) {
  QSKSmartPointer<QSKIRegExpFactoryInterface> factory = regexp_factory(*serviceAccess());
  QSKSmartPointer<QSKIRegExpInterface> matcher;
  factory->createRegExp(icu::UnicodeString("*"), true, true, matcher);
  records.reserve(records.length() + rsm_service_table_.size());
  for (const RSMServiceTable::Entry& service : rsm_service_table_) {
    const std::string_view name = rsm_service_table_.name(service);
    if (has_wildcard(name)) {
      if (matcher.get() == nullptr) {
        report_rejection("pattern " + std::string(name) +
                         " rejected: no regular-expression matcher");
        continue;
      }
      const QSKResult_22_9 match = matcher->match(strings().ustringFromString(name));
      if (!match.ok()) {
        report_rejection(match.toString(0, 1));
        continue;
      }
    }
    // Built in place: a record is large, and most of it stays empty.
    RSMService& record = records.emplaceBack();
    assign_record_text(record.serviceName, name);
    const RSMServiceTable::Placement& placement = rsm_service_table_.placement(service);
    assign_record_text(record.attributes.kernel, placement.kernel);
    assign_record_text(record.attributes.family, placement.family);
    assign_record_text(record.attributes.nodeClass, placement.nodeClass);
  }
}

QSKResult_22_9 DfwConfigReader::check_rsm_structure(const std::string& file_text, bool dumps) {
  const RSMGroup* rsm = find_child_group(rsm_tree_->root(), "RSM");
  if (rsm == nullptr) {
    QSKResult_22_9 missing = error(kNoRsmGroup, file_text);
    findings_.failed(missing, file_text);
    return missing;
  }
  DFW_TRACE_IN(kReadRsm, trace_category::rr, "RSMGroup full name[" << rsm->full_name << "]");

  std::int32_t error_count = 0;
  // The errors themselves are shown only in the summary and the findings;
  // the read returns their number (108), so without either they are only
  // counted.
  const bool collecting = findings_.collecting();
  std::vector<QSKResult_22_9> errors;
  check_structure(*rsm, [&](const RSMStructureFinding& finding) {
    ++error_count;
    if (!dumps && !collecting) return;
    errors.push_back(error(finding.code, file_text, std::string(finding.first_text),
                           std::string(finding.second_text)));
    // Each at the entry that made the group.
    if (collecting) findings_.failed(errors.back(), file_text, std::string(finding.entry_name));
  });
  if (error_count == 0) return QSKResult_22_9();
  if (dumps) {
    trace_printf("==== found %2d errors ===================================\n", error_count);
    for (const QSKResult_22_9& found : errors) {
      trace_printf("Error: %s\n", found.toString(0, 1).c_str());
    }
    trace_printf("========================================================\n");
  }
  return error(kRsmErrors, strings().stringFromInt32(error_count, false), file_text);
}

void DfwConfigReader::print_rsm() {
  static constexpr const char* kRule = "=================================================\n";
  DFW_TRACE(trace_category::rr | trace_category::tr, "");
  trace_printf("%s", kRule);
  for (const RSMServiceTable::Entry& service : rsm_service_table_) {
    print_service(rsm_service_table_.name(service), rsm_service_table_.attributes(service));
  }
  trace_printf("%s", kRule);
}

}  // namespace QSK::Framework::Remoting
