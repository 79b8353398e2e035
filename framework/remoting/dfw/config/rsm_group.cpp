#include "framework/remoting/dfw/config/rsm_group.h"

#include <cstring>
#include <memory>
#include <utility>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"

namespace QSK::Framework::Remoting {

namespace {

constexpr std::string_view kEmptyName = "<empty>";
// The first block of a tree's arena; later blocks grow geometrically.
constexpr std::size_t kFirstArenaBlock = std::size_t{16} * 1024;
// Names a value block holds: the values of any group share the block, so
// a run ends early only where a block does.
constexpr std::size_t kValueBlockSize = 4096;

// A missing group reads as one with an empty name, which matches no rule.
std::string_view name_of(const RSMGroup* group) {
  return group == nullptr ? std::string_view() : group->name;
}

const RSMGroup* parent_of(const RSMGroup* group) {
  return group == nullptr ? nullptr : group->parent;
}

// The placement rules for one value of an entry of `use` in `group`: those
// of the place the group stands in, whatever its own name, then the
// variable's own.
void apply_placement_rules(RSMGroup& group, RSMEntryUse use, std::string_view value) {
  const std::uint32_t places = rsm_places(group.parent);
  const std::string_view grandparent = name_of(parent_of(group.parent));
  for (const RSMRule& rule : rsm_rules()) {
    if (rule.variable || (rule.valid_in & places) == 0) continue;
    switch (rule.placement) {
      case RSMPlacement::kExecutionType:
        group.execType = group.name;
        break;
      case RSMPlacement::kFamily:
        if (use == RSMEntryUse::kServices) {
          group.family = group.name;
          group.execType = grandparent;
        }
        break;
      case RSMPlacement::kNodeClass:
        group.execType = grandparent;
        group.nodeClass = group.name;
        break;
      default:
        break;
    }
  }
  if (use == RSMEntryUse::kFamilyNodeClass) group.nodeClass = value;
}

RSMEntryUse entry_use_of(const RSMEntry& entry) {
  // Services are taken from every "services" entry, wherever it stands.
  const RSMRule* named = rsm_named_rule(entry.name, true);
  if (named != nullptr && named->placement == RSMPlacement::kServices) {
    return RSMEntryUse::kServices;
  }
  const RSMRule* rule = rsm_rule_at(entry.name, true, rsm_places(entry.group));
  if (rule != nullptr && rule->placement == RSMPlacement::kFamilyNodeClass) {
    return RSMEntryUse::kFamilyNodeClass;
  }
  return RSMEntryUse::kNone;
}

// printf's "%.*s" for a view: its width and a pointer that is never null.
int width(std::string_view text) { return static_cast<int>(text.size()); }
const char* chars(std::string_view text) { return text.empty() ? "" : text.data(); }

class StructureCheck {
 public:
  explicit StructureCheck(const RSMStructureSink& sink) : sink_(sink) {}

  void check(const RSMGroup& group) {
    const RSMGroup* parent = group.parent;
    const std::string_view parent_name = parent != nullptr ? parent->name : kEmptyName;
    const RSMRule* rule = rsm_named_rule(group.name, false);
    if (rule == nullptr && is_execution_type(group.name)) {
      rule = rsm_rule_at(group.name, false, kInRsm);
    }
    if (rule == nullptr) return;  // a family, a node class or a name of no rule
    if (rule->valid_in == kInRoot) {
      // Where the check starts: the children must be execution types.
      for (const auto& [name, child] : group.children) {
        if (is_execution_type(name)) {
          check(*child);
        } else {
          report(kNotExecutionType, *child, name, {});
        }
      }
      return;
    }
    if ((rsm_places(parent) & rule->valid_in) != 0) {
      check_children(group);
    } else if ((rule->valid_in & (kInFamily | kInNodeClass)) != 0 && parent != nullptr) {
      // A group that may stand in a family or node class is said to be
      // misplaced by where its parent stands.
      report(kMisplacedGroup, group, parent->name, name_of(parent->parent));
    } else {
      report(kMisplacedGroup, group, group.name, parent_name);
    }
  }

 private:
  void check_children(const RSMGroup& group) {
    for (const auto& [name, child] : group.children) check(*child);
  }

  void report(std::int32_t code, const RSMGroup& group, std::string_view first,
              std::string_view second) {
    RSMStructureFinding finding;
    finding.code = code;
    finding.group = &group;
    finding.first_text = first;
    finding.second_text = second;
    finding.path = group_path(group);
    finding.entry_name = group.first_entry;
    sink_(finding);
  }

  const RSMStructureSink& sink_;
};

}  // namespace

ServiceAttributes RSMVariable::attributes() const {
  ServiceAttributes attributes;
  attributes.kernel = entry->kernel;
  attributes.family = entry->family;
  attributes.nodeClass = entry->node_class;
  return attributes;
}

RSMTree::RSMTree(std::string_view root_name) : arena_(kFirstArenaBlock) {
  std::pmr::polymorphic_allocator<> allocator(&arena_);
  root_ = allocator.new_object<RSMGroup>(nullptr, keep(root_name), std::string_view(), &arena_);
}

// The copy has no terminating null, so it is printed with its width. Empty text takes no arena
// space and comes back as a view with a null pointer.
std::string_view RSMTree::keep(std::string_view text) {
  if (text.empty()) return {};
  char* copy = static_cast<char*>(arena_.allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

RSMGroup& RSMTree::child_along(RSMGroup& group, std::string_view name,
                               std::string_view entry_name) {
  const auto found = group.children.find(name);
  if (found != group.children.end()) return *found->second;
  std::pmr::polymorphic_allocator<> allocator(&arena_);
  // The entry name is stored only when the group is made, so a group found again keeps the entry
  // that created it. The view is stored as given and must come from the arena, as it does in
  // place_entry().
  RSMGroup* child = allocator.new_object<RSMGroup>(&group, keep(name), entry_name, &arena_);
  group.children.emplace(child->name, child);
  return *child;
}

RSMEntry& RSMTree::place_entry(std::string_view entry_name) {
  std::pmr::polymorphic_allocator<> allocator(&arena_);
  RSMEntry& entry = *allocator.new_object<RSMEntry>();
  entry.full_name = keep(entry_name);
  // The components between the dots, each a group but the last, which names
  // the variable; an empty name has no component at all.
  RSMGroup* group = root_;
  const std::string_view full = entry.full_name;
  std::size_t start = 0;
  for (std::size_t dot = full.find('.'); dot != std::string_view::npos;
       start = dot + 1, dot = full.find('.', start)) {
    group = &child_along(*group, full.substr(start, dot - start), full);
  }
  entry.group = group;
  entry.name = full.substr(std::min(start, full.size()));
  entry.use = entry_use_of(entry);
  return entry;
}

void RSMTree::add_value(RSMEntry& entry, std::string_view value, RSMServiceTable::Update& table) {
  const RSMEntryUse use = entry.use;
  if (use != RSMEntryUse::kServices) {
    // Only a family's node class keeps its value, in the group.
    apply_placement_rules(*entry.group, use,
                          use == RSMEntryUse::kFamilyNodeClass ? keep(value) : std::string_view());
    return;
  }
  if (!entry.placed) {
    // The rules look only at names for "services", so they set the same
    // attributes for every value of the entry.
    apply_placement_rules(*entry.group, RSMEntryUse::kServices, {});
    entry.kernel = entry.group->execType;
    entry.family = entry.group->family;
    entry.node_class = entry.group->nodeClass;
    entry.table_placement = table.placement(entry.kernel, entry.family, entry.node_class);
    entry.placed = true;
  }
  // Everything that can fail comes before the table's set(), so that the
  // group holds every value that the table was given.
  RSMVariableList& variables = entry.group->variables;
  RSMValueRun* run = variables.last_run();
  const bool extends = run != nullptr && run->entry == &entry &&
                       run->values + run->size == values_end_ && values_end_ != values_limit_;
  RSMStoredName* const slot = reserve_value_slot();
  if (!extends) {
    std::pmr::polymorphic_allocator<> allocator(&arena_);
    run = allocator.new_object<RSMValueRun>();
    run->entry = &entry;
    run->values = slot;
  }
  std::construct_at(slot, table.set(value, entry.table_placement));
  ++values_end_;
  if (extends) {
    variables.extend_last();
  } else {
    run->size = 1;
    variables.push_back(*run);
  }
}

// Reserving does not move values_end_ past the slot; add_value() does that once the name is
// stored, so a failure in between leaves the slot free for the next value.
RSMStoredName* RSMTree::reserve_value_slot() {
  if (values_end_ == values_limit_) {
    std::pmr::polymorphic_allocator<RSMStoredName> allocator(&arena_);
    values_end_ = allocator.allocate(kValueBlockSize);
    values_limit_ = values_end_ + kValueBlockSize;
  }
  return values_end_;
}

void RSMTree::add_entry_value(std::string_view entry_name, std::string_view value,
                              RSMServiceTable::Update& table) {
  // Makes a new entry each time, so two calls with one name give two entries.
  add_value(place_entry(entry_name), value, table);
}

bool is_family_group(const RSMGroup& group) {
  return (rsm_places(group.parent) & kInFamilies) != 0;
}

const RSMGroup* find_child_group(const RSMGroup& group, std::string_view name) {
  const auto found = group.children.find(name);
  return found == group.children.end() ? nullptr : found->second;
}

// An empty text is sorted out first because its pointer may be null, which memchr must not be
// given.
bool has_wildcard(std::string_view text) {
  // Two vectorised scans beat one loop testing both characters, and
  // find_first_of, which searches its set once per character.
  return !text.empty() && (std::memchr(text.data(), '*', text.size()) != nullptr ||
                           std::memchr(text.data(), '?', text.size()) != nullptr);
}

std::string group_path(const RSMGroup& group) {
  if (group.parent == nullptr) return std::string(group.name);
  std::vector<const RSMGroup*> chain;
  std::size_t length = 0;
  for (const RSMGroup* at = &group; at->parent != nullptr; at = at->parent) {
    chain.push_back(at);
    // Counts a dot for each name, one more than the path needs; for RSM.local that reserves 10
    // characters for 9.
    length += at->name.size() + 1;
  }
  std::string path;
  path.reserve(length);
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (at != chain.rbegin()) path += '.';
    path += (*at)->name;
  }
  return path;
}

void check_structure(const RSMGroup& group, const RSMStructureSink& sink) {
  StructureCheck(sink).check(group);
}

// Depth-first with an explicit stack, for trees deeper than the call stack.
void dump_group(const RSMGroup& group, int level) {
  struct Open {
    const RSMGroup* group;
    int level;
    RSMChildMap::const_iterator next_child;
  };
  std::vector<Open> open;
  const auto enter = [&open](const RSMGroup& entered, int at) {
    print_indent(at);
    trace_printf("group[%.*s](et[%.*s], fa[%.*s], nc[%.*s])\n", width(entered.name),
                 chars(entered.name), width(entered.execType), chars(entered.execType),
                 width(entered.family), chars(entered.family), width(entered.nodeClass),
                 chars(entered.nodeClass));
    print_indent(at);
    trace_printf("{\n");
    open.push_back({&entered, at, entered.children.begin()});
  };
  enter(group, level);
  while (!open.empty()) {
    // A reference into the vector, which enter() may move by pushing. The iterator is advanced and
    // the level copied before that call, and the loop then starts over with a new reference.
    Open& top = open.back();
    if (top.next_child != top.group->children.end()) {
      const RSMGroup& child = *top.next_child->second;
      const int child_level = top.level + 1;
      ++top.next_child;
      enter(child, child_level);
      continue;
    }
    for (const RSMVariable& variable : top.group->variables) {
      dump_variable(variable, top.level + 1);
    }
    print_indent(top.level);
    trace_printf("}\n");
    open.pop_back();
  }
}

void dump_variable(const RSMVariable& variable, int level) {
  const std::string_view group = variable.group().name;
  print_indent(level);
  trace_printf("parent[%.*s], full_name[%.*s], RSMVariable[%.*s]=", width(group), chars(group),
               width(variable.full_name()), chars(variable.full_name()), width(variable.name()),
               chars(variable.name()));
  trace_printf("Value[%.*s]\n", width(variable.value), chars(variable.value));
  print_indent(level);
  trace_printf("...[%s]\n", service_attribute_to_string(variable.attributes()).c_str());
}

void print_service(std::string_view name, const ServiceAttributes& attributes) {
  trace_printf(
      "service_name [%.*s] {\n\tarch = '%s'\n\tosType = '%s'\n\tnumCPUs = '%s'\n"
      "\tmemSize = '%s'\n\tmemAvail = '%s'\n\tload = '%s'\n\tkernel = '%s'\n"
      "\tfamily = '%s'\n\tnodeClass = '%s'\n}\n",
      width(name), chars(name), attributes.arch.c_str(), attributes.osType.c_str(),
      attributes.numCPUs.c_str(), attributes.memSize.c_str(), attributes.memAvail.c_str(),
      attributes.load.c_str(), attributes.kernel.c_str(), attributes.family.c_str(),
      attributes.nodeClass.c_str());
}

void print_indent(int level) {
  // Pads an empty text to two blanks a level; level 3 gives six.
  if (level > 0) trace_printf("%*s", 2 * level, "");
}

}  // namespace QSK::Framework::Remoting
