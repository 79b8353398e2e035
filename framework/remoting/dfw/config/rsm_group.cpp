#include "framework/remoting/dfw/config/rsm_group.h"

#include <array>
#include <utility>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

const std::string kServices = "services";
const std::string kNodeClassName = "node_class_name";
const std::string kFamilies = "families";
const std::string kNodeClasses = "node_classes";
const std::string kRsm = "RSM";
const std::string kEmptyName = "<empty>";

// A missing group reads as one with an empty name, which matches no rule.
const std::string& name_of(const RSMGroup* group) {
  static const std::string empty;
  return group == nullptr ? empty : group->name;
}

const RSMGroup* parent_of(const RSMGroup* group) {
  return group == nullptr ? nullptr : group->parent;
}

// The group that `components` (from `first` on) lead to below `group`,
// made where missing.
RSMGroup& group_along(RSMGroup& group, const QSKSequence<std::string>& components,
                      std::size_t first) {
  RSMGroup* target = &group;
  for (std::size_t i = first; i < components.length(); ++i) {
    const auto found = target->children.find(components[i]);
    target = found != target->children.end() ? found->second.get()
                                             : &add_child_group(*target, components[i]);
  }
  return *target;
}

void validate_children(const RSMGroup& group, const ResultFacility& make_result,
                       const std::string& file_name, std::int32_t& error_count,
                       std::vector<QSKResult_22_9>& errors) {
  for (const auto& [name, child] : group.children) {
    validate_group(*child, make_result, file_name, error_count, errors);
  }
}

void add_error(const ResultFacility& make_result, std::int32_t code, const std::string& file_name,
               const std::string& text2, const std::string& text3, std::int32_t& error_count,
               std::vector<QSKResult_22_9>& errors) {
  errors.push_back(make_result(code, file_name, text2, text3, std::string()));
  ++error_count;
}

}  // namespace

void add_entry_value(RSMGroup& root, const std::string& entry_name, const std::string& value,
                     RSMServiceTable& table) {
  add_placed_value(place_entry(root, entry_name), value, table);
}

RSMEntryPlace place_entry(RSMGroup& root, const std::string& entry_name) {
  QSKSequence<std::string> components =
      QSK::StringUtility::baseStringUtilityInstance_22_9().split(entry_name, ".", -1, false);
  RSMEntryPlace place;
  place.full_name = entry_name;
  // An empty entry name splits into nothing: an unnamed variable of the root.
  if (!components.empty()) {
    const std::size_t last = components.length() - 1;
    place.name = std::move(components.mutableAt(last));
    components.setLength(last);
  }
  place.group = &group_along(root, components, 0);
  return place;
}

void add_placed_value(const RSMEntryPlace& place, std::string value, RSMServiceTable& table) {
  auto variable = std::make_unique<RSMVariable>();
  variable->full_name = place.full_name;
  variable->name = place.name;
  variable->value = std::move(value);
  attach_variable(*place.group, std::move(variable), table);
}

void insert_variable(RSMGroup& group, const QSKSequence<std::string>& components, std::size_t first,
                     std::unique_ptr<RSMVariable> variable, RSMServiceTable& table) {
  attach_variable(group_along(group, components, first), std::move(variable), table);
}

RSMGroup& add_child_group(RSMGroup& group, const std::string& name) {
  auto [slot, inserted] = group.children.try_emplace(name);
  if (inserted) {
    slot->second = std::make_unique<RSMGroup>();
    slot->second->parent = &group;
    slot->second->name = name;
  }
  return *slot->second;
}

void attach_variable(RSMGroup& group, std::unique_ptr<RSMVariable> variable,
                     RSMServiceTable& table) {
  variable->group = &group;
  if (!resolve_service_attributes(*variable)) return;
  table.insert_or_assign(variable->value, variable->attributes);
  group.variables.push_back(std::move(variable));
}

bool resolve_service_attributes(RSMVariable& variable) {
  RSMGroup& group = *variable.group;
  const std::string& parent = name_of(group.parent);
  const std::string& grandparent = name_of(parent_of(group.parent));
  const bool is_services = variable.name == kServices;

  if (parent == kRsm) group.execType = group.name;
  if (parent == kFamilies) {
    if (is_services) {
      group.family = group.name;
      group.execType = grandparent;
    } else if (variable.name == kNodeClassName) {
      group.nodeClass = variable.value;
    }
  }
  if (parent == kNodeClasses) {
    group.execType = grandparent;
    group.nodeClass = group.name;
  }
  if (!is_services) return false;
  variable.attributes.kernel = group.execType;
  variable.attributes.family = group.family;
  variable.attributes.nodeClass = group.nodeClass;
  return true;
}

const RSMGroup* find_child_group(const RSMGroup& group, const std::string& name) {
  const auto found = group.children.find(name);
  return found == group.children.end() ? nullptr : found->second.get();
}

bool is_execution_type(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kTypes = {"local", "localunique", "remote",
                                                             "remoteunique", "client"};
  for (std::string_view type : kTypes) {
    if (text == type) return true;
  }
  return false;
}

void validate_group(const RSMGroup& group, const ResultFacility& make_result,
                    const std::string& file_name, std::int32_t& error_count,
                    std::vector<QSKResult_22_9>& errors) {
  const RSMGroup* parent = group.parent;
  if (group.name == kRsm) {
    for (const auto& [name, child] : group.children) {
      if (is_execution_type(name)) {
        validate_group(*child, make_result, file_name, error_count, errors);
      } else {
        add_error(make_result, kNotExecutionType, file_name, name, {}, error_count, errors);
      }
    }
  } else if (is_execution_type(group.name)) {
    if (parent != nullptr && parent->name == kRsm) {
      validate_children(group, make_result, file_name, error_count, errors);
    } else {
      add_error(make_result, kMisplacedGroup, file_name, group.name,
                parent != nullptr ? parent->name : kEmptyName, error_count, errors);
    }
  } else if (group.name == kFamilies || group.name == kNodeClasses) {
    if (parent != nullptr && is_execution_type(parent->name)) {
      validate_children(group, make_result, file_name, error_count, errors);
    } else {
      add_error(make_result, kMisplacedGroup, file_name, group.name,
                parent != nullptr ? parent->name : kEmptyName, error_count, errors);
    }
  } else if (group.name == kServices) {
    if (parent == nullptr) {
      add_error(make_result, kMisplacedGroup, file_name, group.name, kEmptyName, error_count,
                errors);
      return;
    }
    const std::string& grandparent = name_of(parent->parent);
    if (is_execution_type(parent->name) || grandparent == kFamilies ||
        grandparent == kNodeClasses) {
      validate_children(group, make_result, file_name, error_count, errors);
    } else {
      add_error(make_result, kMisplacedGroup, file_name, parent->name, grandparent, error_count,
                errors);
    }
  }
}

RSMGroup::~RSMGroup() {
  std::vector<std::unique_ptr<RSMGroup>> pending;
  const auto takeChildren = [&pending](RSMGroup& group) {
    for (auto& [name, child] : group.children) pending.push_back(std::move(child));
    group.children.clear();
  };
  takeChildren(*this);
  while (!pending.empty()) {
    std::unique_ptr<RSMGroup> group = std::move(pending.back());
    pending.pop_back();
    takeChildren(*group);
  }
}

// Depth-first with an explicit stack, for trees deeper than the call stack.
void dump_group(const RSMGroup& group, int level) {
  struct Open {
    const RSMGroup* group;
    int level;
    std::map<std::string, std::unique_ptr<RSMGroup>>::const_iterator next_child;
  };
  std::vector<Open> open;
  const auto enter = [&open](const RSMGroup& entered, int at) {
    print_indent(at);
    trace_printf("group[%s](et[%s], fa[%s], nc[%s])\n", entered.name.c_str(),
                 entered.execType.c_str(), entered.family.c_str(), entered.nodeClass.c_str());
    print_indent(at);
    trace_printf("{\n");
    open.push_back({&entered, at, entered.children.begin()});
  };
  enter(group, level);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next_child != top.group->children.end()) {
      const RSMGroup& child = *top.next_child->second;
      const int child_level = top.level + 1;
      ++top.next_child;
      enter(child, child_level);
      continue;
    }
    for (const auto& variable : top.group->variables) dump_variable(*variable, top.level + 1);
    print_indent(top.level);
    trace_printf("}\n");
    open.pop_back();
  }
}

void dump_variable(const RSMVariable& variable, int level) {
  print_indent(level);
  trace_printf("parent[%s], full_name[%s], RSMVariable[%s]=", name_of(variable.group).c_str(),
               variable.full_name.c_str(), variable.name.c_str());
  trace_printf("Value[%s]\n", variable.value.c_str());
  print_indent(level);
  trace_printf("...[%s]\n", service_attribute_to_string(variable.attributes).c_str());
}

void print_service(const std::string& name, const ServiceAttributes& attributes) {
  trace_printf(
      "service_name [%s] {\n\tarch = '%s'\n\tosType = '%s'\n\tnumCPUs = '%s'\n"
      "\tmemSize = '%s'\n\tmemAvail = '%s'\n\tload = '%s'\n\tkernel = '%s'\n"
      "\tfamily = '%s'\n\tnodeClass = '%s'\n}\n",
      name.c_str(), attributes.arch.c_str(), attributes.osType.c_str(), attributes.numCPUs.c_str(),
      attributes.memSize.c_str(), attributes.memAvail.c_str(), attributes.load.c_str(),
      attributes.kernel.c_str(), attributes.family.c_str(), attributes.nodeClass.c_str());
}

bool has_wildcard(std::string_view text) {
  // A plain loop: find_first_of searches its set once per character.
  for (const char c : text) {
    if (c == '*' || c == '?') return true;
  }
  return false;
}

void print_indent(int level) {
  if (level > 0) trace_printf("%*s", 2 * level, "");
}

}  // namespace QSK::Framework::Remoting
