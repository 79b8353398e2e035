// The RSM group tree: entries of the RSM file placed by their dotted names,
// the service table filled from the entries named "services", the structural
// check and the dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/config/rsm_rules.h"
#include "framework/remoting/dfw/config/rsm_service_table.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

struct RSMGroup;

// What the reader makes of an entry of its own accord, by the variable rules
// of rsm_rules(): the values of a "services" entry fill the service table
// wherever it stands, and a "node_class_name" directly in a family names the
// family's node class. Any other entry has no effect of its own (where it
// stands may set its group's execution type or node class, which a
// "services" entry there sets anyway).
enum class RSMEntryUse : std::uint8_t { kServices, kFamilyNodeClass, kNone };

// The name of the root group that read_rsm makes.
inline constexpr std::string_view kRsmRootGroupName = "_root_";

// One entry of the file as placed in the tree; the values of a list entry
// share it. Lives in the tree's arena, like every text it refers to.
struct RSMEntry {
  RSMGroup* group = nullptr;   // the group that the entry's name leads to
  std::string_view full_name;  // the whole entry name
  std::string_view name;       // its last component
  // For a "services" entry: the group's execution type, family and node
  // class when its first value arrived (every value of one entry gets the
  // same), and their place in the service table.
  bool placed = false;
  RSMEntryUse use = RSMEntryUse::kNone;  // by its name and place
  std::string_view kernel;
  std::string_view family;
  std::string_view node_class;
  std::uint32_t table_placement = 0;
};

// One value of a "services" entry, as its group's variables give it.
struct RSMVariable {
  const RSMEntry* entry = nullptr;
  std::string_view value;  // the service table's copy (see RSMTree::add_value)

  const RSMGroup& group() const { return *entry->group; }
  std::string_view full_name() const { return entry->full_name; }
  std::string_view name() const { return entry->name; }
  // All twelve texts; only kernel, family and nodeClass can be non-empty.
  ServiceAttributes attributes() const;
};

// Consecutive values of one entry in a group: the entry once, then a name
// pointer a value, so that a variable takes eight bytes. Lives in the tree's
// arena; the values lie in one of the tree's value blocks.
struct RSMValueRun {
  const RSMEntry* entry = nullptr;
  RSMValueRun* next = nullptr;  // the group's next run in order of arrival
  const RSMStoredName* values = nullptr;
  std::uint32_t size = 0;
};

// The variables of a group in order of arrival.
class RSMVariableList {
 public:
  class iterator {
   public:
    explicit iterator(const RSMValueRun* run) : run_(run) { load(); }
    const RSMVariable& operator*() const { return current_; }
    const RSMVariable* operator->() const { return &current_; }
    iterator& operator++() {
      if (++index_ == run_->size) {
        run_ = run_->next;
        index_ = 0;
      }
      load();
      return *this;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.run_ == b.run_ && a.index_ == b.index_;
    }

   private:
    void load() {
      if (run_ != nullptr) current_ = {run_->entry, run_->values[index_].view()};
    }

    const RSMValueRun* run_;
    std::uint32_t index_ = 0;
    RSMVariable current_;
  };

  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(nullptr); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The run that the group's latest value ended, or null.
  RSMValueRun* last_run() const { return last_; }
  // Appends `run`, which holds one value so far.
  void push_back(RSMValueRun& run) {
    (first_ == nullptr ? first_ : last_->next) = &run;
    last_ = &run;
    ++size_;
  }
  // Counts one more value of the last run.
  void extend_last() {
    ++last_->size;
    ++size_;
  }

 private:
  RSMValueRun* first_ = nullptr;
  RSMValueRun* last_ = nullptr;
  std::size_t size_ = 0;
};

// Children by name, in plain byte order of the names (a prefix first).
using RSMChildMap = std::pmr::map<std::string_view, RSMGroup*, std::less<>>;

// One node of the tree. Groups live in their tree's arena and are never
// destroyed one by one: everything they refer to lives there too, so the
// tree's release ends them all at once.
struct RSMGroup {
  RSMGroup(RSMGroup* parent, std::string_view name, std::string_view first_entry,
           std::pmr::memory_resource* arena)
      : parent(parent), name(name), first_entry(first_entry), children(arena) {}
  RSMGroup(const RSMGroup&) = delete;
  RSMGroup& operator=(const RSMGroup&) = delete;

  RSMGroup* parent = nullptr;  // none for the root
  std::string_view full_name;  // nothing fills it
  std::string_view name;
  std::string_view execType;
  std::string_view family;
  std::string_view nodeClass;
  // The entry whose name made this group first; empty for the root.
  std::string_view first_entry;
  RSMChildMap children;
  RSMVariableList variables;  // the "services" variables
};

// The tree of one read: its groups, entries, variables and their texts
// (but the service names, which the service table holds), all in one
// arena, so that releasing a tree is a few frees whatever its size or depth,
// and no destructor allocates. Not thread-safe.
class RSMTree {
 public:
  // A tree of just the root, named `root_name`.
  explicit RSMTree(std::string_view root_name = kRsmRootGroupName);
  RSMTree(const RSMTree&) = delete;
  RSMTree& operator=(const RSMTree&) = delete;

  RSMGroup& root() { return *root_; }
  const RSMGroup& root() const { return *root_; }

  // Places the entry `entry_name`: the components before the last name the
  // groups below the root (made where missing), the last one names the
  // variable. A name without any "." places its variable at the root; empty
  // components (a doubled or trailing ".") are groups or variables with an
  // empty name, and an empty entry name is an unnamed variable of the root.
  // The entry's values follow with add_value.
  RSMEntry& place_entry(std::string_view entry_name);
  // One value of `entry`, trimmed: applies the placement rules to its group;
  // a "services" value stays in the group and sets its table entry in
  // `table` (a later value of the same name wins), any other value only has
  // its effect on the group. Neither case fails beyond memory exhaustion: a
  // group without a parent or grandparent counts as one with an empty name,
  // so no placement rule fires for it. The variable of a "services" value
  // refers to the table's copy of it: REQUIRES the table to outlive the
  // tree's use and to start no other update during it.
  void add_value(RSMEntry& entry, std::string_view value, RSMServiceTable::Update& table);
  // place_entry and add_value for an entry of one value.
  void add_entry_value(std::string_view entry_name, std::string_view value,
                       RSMServiceTable::Update& table);

 private:
  std::string_view keep(std::string_view text);
  RSMGroup& child_along(RSMGroup& group, std::string_view name, std::string_view entry_name);

  // Room for the next value's name in the current value block.
  RSMStoredName* reserve_value_slot();

  std::pmr::monotonic_buffer_resource arena_;
  RSMGroup* root_;
  // The current value block: filled up to values_end_, ends at values_limit_.
  RSMStoredName* values_end_ = nullptr;
  RSMStoredName* values_limit_ = nullptr;
};

inline RSMEntryUse rsm_entry_use(const RSMEntry& entry) { return entry.use; }
// True for a group directly under a "families" group.
bool is_family_group(const RSMGroup& group);

// The child named exactly `name`, or null.
const RSMGroup* find_child_group(const RSMGroup& group, std::string_view name);
// True when `text` holds "*" or "?".
bool has_wildcard(std::string_view text);
// The names of `group` and its ancestors below the root, outermost first,
// joined with "." ("RSM.local.local"); the root's own name for the root.
std::string group_path(const RSMGroup& group);

// One misplaced group that the structural check found.
struct RSMStructureFinding {
  std::int32_t code = 0;            // 105: not an execution type under "RSM"; 106: misplaced
  const RSMGroup* group = nullptr;  // the group examined and refused
  // The texts of the error after the file name: the group's name (105, 106),
  // then its parent's name or "<empty>" (106); for a refused "services"
  // group, its parent's and grandparent's names.
  std::string_view first_text;
  std::string_view second_text;  // empty for 105
  std::string path;              // group_path(*group)
  // The entry whose name first made the group (RSMGroup::first_entry); a
  // view into the tree, valid while the tree lives.
  std::string_view entry_name;
};
// Receives the findings of check_structure one by one.
using RSMStructureSink = std::function<void(const RSMStructureFinding&)>;

// The structural check of the tree below `group` (read_rsm calls it on the
// group "RSM"): hands every finding to `sink` in depth-first name order and
// never stops early. read_rsm makes its errors 105 and 106 from these
// findings (texts: the file name, then the finding's texts), and so can any
// other consumer that needs them with the entries behind them, so both
// always agree.
void check_structure(const RSMGroup& group, const RSMStructureSink& sink);

// The dumps, written to standard output without a trace-line prefix.
// dump_variable also emits the "UT" trace line of service_attribute_to_string.
void dump_group(const RSMGroup& group, int level);
void dump_variable(const RSMVariable& variable, int level);
void print_service(std::string_view name, const ServiceAttributes& attributes);
// Two blanks per level; nothing for a level of 0 or below.
void print_indent(int level);

}  // namespace QSK::Framework::Remoting
