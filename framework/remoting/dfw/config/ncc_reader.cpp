// read_ncc: the three built-in node classes, then the node classes of the NCC
// file in byte order of their names, and the "nr" dump.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/name_suggestion.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/ncc_names.h"
#include "framework/remoting/dfw/config/node_class_table.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

// collect_node_classes is a step of read_ncc: its trace lines name it.
constexpr const char* kReadNcc = "QSK::Framework::Remoting::DfwConfigReader::read_ncc";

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

// `record` as `fresh` under the name `name`.
void start_node_class(NodeClassInfo& record, const NodeClassInfo& fresh, const std::string& name) {
  record = fresh;
  record.nodeClass = name;
}

// The records that every read returns first: the host's own node class, the
// default and the system node class.
void append_builtin_node_classes(const NodeClassInfo& fresh, QSKSequence<NodeClassInfo>& records) {
  for (const std::string& name :
       {get_host_name(), std::string(kNccDefaultNodeClass), std::string(kNccSystemNodeClass)}) {
    start_node_class(records.emplaceBack(), fresh, name);
  }
}

// The record of `collected`, which started as `fresh`.
NodeClassInfo record_of(const CollectedNodeClass& collected, const NodeClassInfo& fresh) {
  return {std::string(collected.name()),
          collected.max_processes,
          fresh.numProcesses,
          fresh.spareCount,
          fresh.totProcesses,
          collected.has_description() ? std::string(collected.description()) : fresh.description};
}

// Appends the records of the node classes to `records`, in byte order of
// their names: all of them, or on an exception none.
void append_in_name_order(const NodeClassTable& node_classes, const NodeClassInfo& fresh,
                          QSKSequence<NodeClassInfo>& records) {
  const std::vector<const CollectedNodeClass*> ordered = node_classes.in_name_order();
  const std::size_t before = records.length();
  records.reserve(before + ordered.size());
  try {
    for (const CollectedNodeClass* collected : ordered) {
      records.append(record_of(*collected, fresh));
    }
  } catch (...) {
    records.setLength(before);  // reserved above: shortening it cannot throw
    throw;
  }
}

// The warnings of the NCC file, raised where the reader's own rules decide
// what an entry does. Each does nothing while nobody collects.
class NccChecks {
 public:
  NccChecks(ReadFindings& findings, QSKIConfigurationInterface& configuration,
            const QSKSequence<icu::UnicodeString>& names)
      : findings_(findings), configuration_(configuration), names_(names) {}

  // An entry of several values, of which the lookups give only the first.
  void entry(const icu::UnicodeString& entry, const std::string& name, bool is_list) {
    if (!findings_.collecting() || !is_list) return;
    QSKSequence<icu::UnicodeString> values;
    configuration_.getStringList(entry, false, values);
    if (values.length() < 2) return;
    const ConfigRelatedLocation used = findings_.related_at(name, 0, "first given here");
    findings_.warn("duplicate-value",
                   name + " is given " + std::to_string(values.length()) +
                       " times; only the first value" + ReadFindings::line_note(used) + " is used",
                   name, 1, {used});
  }
  void no_node_class(const std::string& name) {
    if (!findings_.collecting()) return;
    findings_.warn("no-node-class",
                   "entry " + name +
                       " names no node class (node_classes.NAME.ATTRIBUTE); it is "
                       "ignored",
                   name);
  }
  void system_node_class(const std::string& name) {
    if (!findings_.collecting()) return;
    findings_.warn("ignored-node-class",
                   std::string("the node class ") + kNccSystemNodeClass +
                       " is built in and cannot be changed; entry " + name + " is ignored",
                   name);
  }
  void unknown_attribute(const std::string& name, const std::string& node_class,
                         const std::string& attribute) {
    if (!findings_.collecting()) return;
    static const std::vector<std::string> kAttributes = {kNccMaxProcesses, kNccDescription};
    const std::string suggestion = nearest_name(attribute, kAttributes);
    std::string message = "\"" + attribute + "\" is no attribute of a node class (" +
                          kNccMaxProcesses + ", " + kNccDescription + "); node class \"" +
                          node_class + "\" keeps its defaults for it";
    if (!suggestion.empty()) message += "; did you mean \"" + suggestion + "\"?";
    findings_.warn_at_name("unknown-name", std::move(message), name, 0, suggestion);
  }
  // An entry of `components` whose first is not "node_classes": the reader
  // takes its second as the node class all the same.
  void outside_node_classes(const std::string& name, const QSKSequence<std::string>& components) {
    if (!findings_.collecting()) return;
    static const std::vector<std::string> kWrapper = {kNccGroup};
    const std::string& first = components[0];
    const std::string suggestion = nearest_name(first, kWrapper);
    std::string message = "entry " + name + " is not under " + kNccGroup +
                          ", yet the reader takes it as attribute \"" +
                          components[components.length() - 1] + "\" of node class \"" +
                          components[1] + "\"";
    if (suggestion.empty()) {
      findings_.warn("outside-node-classes",
                     message + "; is a <" + kNccGroup + "> around the node classes missing?", name);
    } else if (suggested_.insert(first).second) {
      // The correction once, at the element that writes the name.
      findings_.warn_at_name("outside-node-classes",
                             message + "; did you mean \"" + suggestion + "\"?", name,
                             components.length() - 1, suggestion);
    } else {
      findings_.warn("outside-node-classes", message + "; did you mean \"" + suggestion + "\"?",
                     name);
    }
  }
  void limit_not_integer(const std::string& name, const std::string& node_class) {
    if (!findings_.collecting()) return;
    findings_.warn("max-processes-not-int",
                   std::string(kNccMaxProcesses) + " of node class \"" + node_class +
                       "\" is not of integer type (type=\"int\"); its limit stays " +
                       std::to_string(kNccDefaultMaxProcesses),
                   name);
  }
  // The entry at `position` in the names, named `name`, sets `attribute` of
  // `node_class`, over what an earlier entry set; `last_setter` is the
  // position of the attribute's last one.
  void sets(std::uint32_t position, const std::string& name, const std::string& node_class,
            const char* attribute, std::uint32_t& last_setter) {
    if (!findings_.collecting()) return;
    const std::uint32_t earlier = std::exchange(last_setter, position);
    if (earlier == CollectedNodeClass::kNoSetter) return;
    const std::string earlier_name =
        QSK::StringUtility::baseStringUtilityInstance_22_9().stringFromUString(names_[earlier],
                                                                               true);
    const ConfigRelatedLocation overridden =
        findings_.related_at(earlier_name, ReadFindings::kWholeEntry, "set before here");
    findings_.warn("duplicate-value",
                   std::string(attribute) + " of node class \"" + node_class + "\" is set again" +
                       "; this entry overrides " + earlier_name +
                       ReadFindings::line_note(overridden),
                   name, ReadFindings::kWholeEntry, {overridden});
  }

 private:
  ReadFindings& findings_;
  QSKIConfigurationInterface& configuration_;
  const QSKSequence<icu::UnicodeString>& names_;
  std::set<std::string> suggested_;  // first components corrected already
};

}  // namespace

QSKResult_22_9 DfwConfigReader::read_ncc(icu::UnicodeString& fileName,
                                         QSKSequence<NodeClassInfo>& records) {
  // Every record of one read starts as this one: the host queries behind the
  // default description cost a file read and a system call each, far more
  // than the rest of a record, so they are made once per read rather than
  // once per node class. The host does not change while one file is read.
  NodeClassInfo fresh;
  init_node_class(fresh, kNccDefaultMaxProcesses, std::string());
  append_builtin_node_classes(fresh, records);

  ConfigurationLoad load(*this, fileName, "node_classes", "RemotingNCConfigFile");
  if (!load.result().ok()) {
    DFW_TRACE(trace_category::nr, load.failure_trace("NCC"));
    return load.optional_file_outcome();
  }

  NodeClassTable node_classes(fresh.maxProcesses);
  collect_node_classes(load.configuration(), load.names(), fresh, node_classes);
  load.let_go_of_entries();  // the names are the largest part of the read's memory
  append_in_name_order(node_classes, fresh, records);

  if (trace_enabled(trace_category::nr)) print_ncc_dump(records);
  return QSKResult_22_9();
}

void DfwConfigReader::collect_node_classes(QSKIConfigurationInterface& configuration,
                                           const QSKSequence<icu::UnicodeString>& names,
                                           const NodeClassInfo& fresh,
                                           NodeClassTable& node_classes) {
  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  CollectedNodeClass* current = nullptr;
  NccChecks checks(findings_, configuration, names);
  // Each entry's name is taken apart one entry ahead, so that the table
  // fetches the slot of a node class it may not hold while the entry before
  // is read.
  struct Named {
    std::string text;
    QSKSequence<std::string> components;
    std::uint64_t prepared = 0;  // of its node class, when it may be new
  };
  // Two of them in turn, filled in place.
  Named named[2];
  const auto take_apart = [&](std::size_t at, const std::string* previous_class) {
    Named& parsed = named[at % 2];
    parsed.text = strings.stringFromUString(names[at], true);
    parsed.components = strings.split(parsed.text, ".", -1, false);
    parsed.prepared = 0;
    if (parsed.components.length() >= 2 &&
        (previous_class == nullptr || parsed.components[1] != *previous_class)) {
      parsed.prepared = node_classes.prepare(parsed.components[1]);
    }
  };
  if (names.length() > 0) take_apart(0, nullptr);
  for (std::size_t at = 0; at < names.length(); ++at) {
    const icu::UnicodeString& entry = names[at];
    const auto position = static_cast<std::uint32_t>(at);
    const Named& current_entry = named[at % 2];
    const std::string& entry_text = current_entry.text;
    const QSKSequence<std::string>& components = current_entry.components;
    if (at + 1 < names.length()) {
      take_apart(at + 1, components.length() >= 2 ? &components[1] : nullptr);
    }
    if (components.length() < 2) {
      DFW_TRACE_IN(kReadNcc, trace_category::nr,
                   "entry[" << entry_text << "] names no node class, skipped");
      checks.no_node_class(entry_text);
      continue;
    }

    std::int32_t type = kConfigTypeString;
    bool is_list = false;
    if (!configuration.getEntryInfo(entry, type, is_list).ok()) type = kConfigTypeString;
    checks.entry(entry, entry_text, is_list);
    std::int64_t number = 0;
    std::string description;
    if (type == kConfigTypeInt64) {
      configuration.getInt64(entry, number);  // result unexamined, as for every lookup
    } else {
      icu::UnicodeString value;
      configuration.getString(entry, false, value);
      description = strings.stringFromUString(value, true);
      strings.strip(description);
    }

    if (components[0] != kNccGroup) checks.outside_node_classes(entry_text, components);
    const std::string& node_class = components[1];
    if (node_class == kNccSystemNodeClass) {
      checks.system_node_class(entry_text);
      continue;
    }
    // A node class's entries usually follow each other.
    if (current == nullptr || current->name() != node_class) {
      current = current_entry.prepared != 0
                    ? &node_classes.find_or_add(node_class, current_entry.prepared)
                    : &node_classes.find_or_add(node_class);
    }
    CollectedNodeClass& collected = *current;

    const std::string& attribute = components[components.length() - 1];
    if (attribute == kNccMaxProcesses) {
      // The low 32 bits of an integer limit. A limit that is not an integer
      // (a typo, most likely) keeps the one the node class has rather than
      // becoming 0.
      if (type == kConfigTypeInt64) {
        collected.max_processes = static_cast<std::int32_t>(number);
        checks.sets(position, entry_text, node_class, kNccMaxProcesses, collected.limit_setter);
      } else {
        checks.limit_not_integer(entry_text, node_class);
      }
    } else if (attribute == kNccDescription) {
      node_classes.set_description(collected, description);
      checks.sets(position, entry_text, node_class, kNccDescription, collected.description_setter);
    } else {
      checks.unknown_attribute(entry_text, node_class, attribute);
    }
    if (trace_enabled(trace_category::nr)) {
      print_node_class(node_class, record_of(collected, fresh));
    }
  }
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

void DfwConfigReader::print_ncc_dump(const QSKSequence<NodeClassInfo>& records) {
  trace_printf("======(NCC)%.66s\n", dump_rule().c_str());
  for (const NodeClassInfo& record : records) print_node_class(record.nodeClass, record);
  trace_printf("%s\n", dump_rule().c_str());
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
