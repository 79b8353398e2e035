// read_ncc: the three built-in node classes, then the node classes of the NCC
// file in byte order of their names, and the "nr" dump.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

constexpr std::int32_t kDefaultMaxProcesses = 64;
constexpr const char* kDefaultNodeClass = "__default_nc__";
constexpr const char* kSystemNodeClass = "__system_nc__";
constexpr const char* kMaxProcessesAttribute = "max_processes";
constexpr const char* kDescriptionAttribute = "description";

// With both on, the output carries placeholders instead of host values, so
// that it reads the same on every machine.
constexpr std::uint64_t kHostIndependent = trace_category::nr | trace_category::qa;

// The 77-character rule that closes the dump; the header is "======(NCC)"
// and 66 of it.
const std::string& dump_rule() {
  static const std::string rule(77, '=');
  return rule;
}

std::string default_description() {
  if (trace_enabled(kHostIndependent)) {
    return "This is a <OS_TYPE> machine with <NUM_CPU> cpus and <MEM_SIZE> GB of memory.";
  }
  char buffer[128];
  const int length =
      trace_sprintf(buffer, sizeof buffer, "This is a %s machine with %d cpus and %d GB of memory.",
                    get_os_type().c_str(), get_num_cpus(), get_total_memory_gb());
  return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

QSKResult_22_9 DfwConfigReader::read_ncc(icu::UnicodeString& fileName,
                                         QSKSequence<NodeClassInfo>& records) {
  // Every record of one read starts as this one: the host queries behind the
  // default description cost a file read and a system call each, far more
  // than the rest of a record, so they are made once per read rather than
  // once per node class. The host does not change while one file is read.
  NodeClassInfo fresh;
  init_node_class(fresh, kDefaultMaxProcesses, std::string());
  const auto new_record = [&fresh](NodeClassInfo& record, const std::string& name) {
    record = fresh;
    record.nodeClass = name;
  };
  for (const std::string& name :
       {get_host_name(), std::string(kDefaultNodeClass), std::string(kSystemNodeClass)}) {
    new_record(records.emplaceBack(), name);
  }

  QSKSmartPointer<QSKIConfigurationInterface> configuration;
  QSKSequence<icu::UnicodeString> names;
  QSKResult_22_9 result = read_config_file(fileName, configuration, names, "node_classes",
                                           "RemotingNCConfigFile", icu::UnicodeString());
  if (result.status() == kNoFileSpecified) {
    DFW_TRACE(trace_category::nr, "No NCC file specified");
    release_configuration();
    return QSKResult_22_9();
  }
  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  if (!result.ok()) {
    DFW_TRACE(trace_category::nr, "Error in " << strings.stringFromUString(fileName, true)
                                              << ", rstat[" << result.toString(0, 1) << "]");
    release_configuration();
    return result;
  }

  std::map<std::string, NodeClassInfo> node_classes;
  auto current = node_classes.end();
  for (const icu::UnicodeString& entry : names) {
    const std::string entry_text = strings.stringFromUString(entry, true);
    const QSKSequence<std::string> components = strings.split(entry_text, ".", -1, false);
    if (components.length() < 2) {
      DFW_TRACE(trace_category::nr, "entry[" << entry_text << "] names no node class, skipped");
      continue;
    }

    std::int32_t type = kConfigTypeString;
    bool is_list = false;
    if (!configuration->getEntryInfo(entry, type, is_list).ok()) type = kConfigTypeString;
    std::int64_t number = 0;
    std::string description;
    if (type == kConfigTypeInt64) {
      configuration->getInt64(entry, number);  // result unexamined, as for every lookup
    } else {
      icu::UnicodeString value;
      configuration->getString(entry, false, value);
      description = strings.stringFromUString(value, true);
      strings.strip(description);
    }

    const std::string& node_class = components[1];
    if (node_class == kSystemNodeClass) continue;
    // A node class's entries usually follow each other.
    if (current == node_classes.end() || current->first != node_class) {
      bool inserted = false;
      std::tie(current, inserted) = node_classes.try_emplace(node_class);
      if (inserted) new_record(current->second, node_class);
    }
    NodeClassInfo& record = current->second;

    const std::string& attribute = components[components.length() - 1];
    if (attribute == kMaxProcessesAttribute) {
      // The low 32 bits of an integer limit. A limit that is not an integer
      // (a typo, most likely) keeps the one the node class has rather than
      // becoming 0.
      if (type == kConfigTypeInt64) record.maxProcesses = static_cast<std::int32_t>(number);
    } else if (attribute == kDescriptionAttribute) {
      record.description = std::move(description);
    }
    if (trace_enabled(trace_category::nr)) print_node_class(node_class, record);
  }
  configuration.release();
  names.reset();  // the largest part of the read's memory, no longer needed

  records.reserve(records.length() + node_classes.size());
  while (!node_classes.empty()) {
    records.append(std::move(node_classes.extract(node_classes.begin()).mapped()));
  }

  if (trace_enabled(trace_category::nr)) {
    trace_printf("======(NCC)%.66s\n", dump_rule().c_str());
    for (const NodeClassInfo& record : records) print_node_class(record.nodeClass, record);
    trace_printf("%s\n", dump_rule().c_str());
  }
  release_configuration();
  return QSKResult_22_9();
}

void DfwConfigReader::init_node_class(NodeClassInfo& record, std::int32_t max_processes,
                                      const std::string& name) {
  record.nodeClass = name;
  record.maxProcesses = max_processes;
  record.numProcesses = 0;
  record.spareCount = 0;
  record.totProcesses = 0;
  record.description = default_description();
}

void DfwConfigReader::print_node_class(const std::string& name, const NodeClassInfo& record) {
  const char* shown =
      trace_enabled(kHostIndependent) && name == get_host_name() ? "localhost" : name.c_str();
  trace_printf(
      "node_class_name [%s] {\n"
      "\tnodeClass    = '%s'\n"
      "\tmaxProcesses = '%d'\n"
      "\tnumProcesses = '%d'\n"
      "\ttotProcesses = '%d'\n"
      "\tdescription  = '%s'\n"
      "}\n",
      shown, shown, record.maxProcesses, record.numProcesses, record.totProcesses,
      record.description.c_str());
}

}  // namespace QSK::Framework::Remoting
