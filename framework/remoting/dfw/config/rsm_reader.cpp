// read_rsm: the RSM file into the group tree, the service table and the
// caller's RSMService records.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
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

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

std::string stripped(const icu::UnicodeString& value) {
  std::string text = utf8(value);
  strings().strip(text);
  return text;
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
  if (!load.result().ok()) return load.optional_file_outcome(trace_category::rr, "RSM");
  const std::string file_text = utf8(fileName);
  QSKIConfigurationInterface& configuration = load.configuration();

  rsm_root_group = std::make_unique<RSMGroup>();
  rsm_root_group->name = kRsmRootGroupName;
  QSKSequence<icu::UnicodeString> raw_values;  // reused from entry to entry
  for (const icu::UnicodeString& entry : load.names()) {
    const std::string name = utf8(entry);
    std::int32_t type_code = 0;
    bool is_list = false;
    configuration.getEntryInfo(entry, type_code, is_list);
    if (!is_list) {
      icu::UnicodeString raw;
      configuration.getString(entry, false, raw);
      const std::string value = stripped(raw);
      DFW_TRACE(trace_category::rr, name << "=" << value);
      add_variable(name, value, rsm_service_table);
      continue;
    }
    raw_values.setLength(0);
    configuration.getStringList(entry, false, raw_values);
    if (raw_values.empty()) continue;
    // What add_variable does for each value, with the name split and its
    // groups found once for the whole list.
    const RSMEntryPlace place = place_entry(*rsm_root_group, name);
    for (std::size_t index = 0; index < raw_values.length(); ++index) {
      std::string value = stripped(raw_values[index]);
      DFW_TRACE(trace_category::rr, name << "[" << index << "]=" << value);
      add_placed_value(place, std::move(value), rsm_service_table);
    }
  }
  load.let_go_of_entries();
  raw_values.reset();
  const bool dumps = trace_enabled(trace_category::rr);
  if (dumps) dump_group(*rsm_root_group, 0);

  {
    QSKSmartPointer<QSKIRegExpFactoryInterface> factory = regexp_factory(*serviceAccess());
    QSKSmartPointer<QSKIRegExpInterface> matcher;
    factory->createRegExp(icu::UnicodeString("*"), true, true, matcher);
    records.reserve(records.length() + rsm_service_table.size());
    for (const auto& [service, attributes] : rsm_service_table) {
      if (has_wildcard(service)) {
        if (matcher.get() == nullptr) {
          report_rejection("pattern " + service + " rejected: no regular-expression matcher");
          continue;
        }
        const QSKResult_22_9 match = matcher->match(strings().ustringFromString(service));
        if (!match.ok()) {
          report_rejection(match.toString(0, 1));
          continue;
        }
      }
      records.emplaceBack(service, attributes);
    }
  }

  if (dumps) {
    print_rsm();
    dump_group(*rsm_root_group, 0);
  }
  const RSMGroup* rsm = find_child_group(*rsm_root_group, "RSM");
  if (rsm == nullptr) return error(kNoRsmGroup, file_text);
  DFW_TRACE(trace_category::rr, "RSMGroup full name[" << rsm->full_name << "]");

  QSKResult_22_9 result = load.result();
  std::int32_t error_count = 0;
  std::vector<QSKResult_22_9> errors;
  validate_group(
      *rsm,
      [this](std::int32_t code, const std::string& text1, const std::string& text2,
             const std::string& text3,
             const std::string& text4) { return error(code, text1, text2, text3, text4); },
      file_text, error_count, errors);
  if (error_count > 0) {
    if (dumps) {
      trace_printf("==== found %2d errors ===================================\n", error_count);
      for (const QSKResult_22_9& found : errors) {
        trace_printf("Error: %s\n", found.toString(0, 1).c_str());
      }
      trace_printf("========================================================\n");
    }
    result = error(kRsmErrors, strings().stringFromInt32(error_count, false), file_text);
  }
  return result;
}

QSKResult_22_9 DfwConfigReader::add_variable(const std::string& name, const std::string& value,
                                             RSMServiceTable& table) {
  add_entry_value(*rsm_root_group, name, value, table);
  return QSKResult_22_9();
}

void DfwConfigReader::print_rsm() {
  static constexpr const char* kRule = "=================================================\n";
  DFW_TRACE(trace_category::rr | trace_category::tr, "");
  trace_printf("%s", kRule);
  for (const auto& [service, attributes] : rsm_service_table) print_service(service, attributes);
  trace_printf("%s", kRule);
}

}  // namespace QSK::Framework::Remoting
