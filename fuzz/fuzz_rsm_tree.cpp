// The RSM group tree from arbitrary entries: lines "name=value", each value
// stripped and placed as read_rsm places it (consecutive lines of one name
// as the values of one list entry, or each line as an entry of its own), then the structural check
// on the group "RSM" when there is one, and the dumps (to the null device, with the "rr" and "UT"
// lines on).
//
// Beyond not crashing: every group is registered under its own name with
// its parent as parent and was made by an entry whose name leads through it,
// each group's variables are its "services" values in order of arrival, the
// service table holds exactly the "services" values, and the check
// reports only errors 105 (for groups directly under a group "RSM") and
// 106, each with the entry that made its group. Read again by the same
// table, the entries leave it as it was, with a name store that does not
// grow beyond what the names in use bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/config/rsm_group.h"
#include "fuzz/fuzz_support.h"
#include "qsk/string_utility.h"

namespace {

using QSK::Framework::Remoting::RSMEntry;
using QSK::Framework::Remoting::RSMGroup;
using QSK::Framework::Remoting::RSMServiceTable;
using QSK::Framework::Remoting::RSMStructureFinding;
using QSK::Framework::Remoting::RSMTree;
using QSK::Framework::Remoting::RSMVariable;

// True when `entry` names a path through `group`: its components start with
// the group's path, whose length is `path_length`, as `parent_entry` (the
// entry that made the parent) does.
bool leads_through(std::string_view entry, const RSMGroup& group, std::string_view parent_entry,
                   std::size_t path_length) {
  const std::size_t parent_length = path_length - group.name.size();
  if (entry.size() <= path_length || entry[path_length] != '.') return false;
  if (entry.substr(parent_length, group.name.size()) != group.name) return false;
  // The same entry made the parent: its prefix is checked already.
  return entry.data() == parent_entry.data() ||
         entry.substr(0, parent_length) == parent_entry.substr(0, parent_length);
}

// The "services" values that each group received, in order of arrival.
using Arrivals = std::map<const RSMGroup*, std::vector<std::string>>;

// Walks the tree without recursion (entry names may nest deeply), with each
// group's path length, so that the walk stays linear in the depth.
void check_tree(const RSMGroup& root, const Arrivals& arrivals) {
  struct Pending {
    const RSMGroup* group;
    std::size_t path_length;  // 0 for the root, whose name is no component
  };
  std::vector<Pending> pending = {{&root, 0}};
  while (!pending.empty()) {
    const auto [group, path_length] = pending.back();
    pending.pop_back();
    for (const auto& [name, child] : group->children) {
      QSK_FUZZ_CHECK(child->name == name, "group " << child->name << " registered as " << name);
      QSK_FUZZ_CHECK(child->parent == group, "group " << name << " has a foreign parent");
      const std::size_t child_length = (group == &root ? 0 : path_length + 1) + name.size();
      QSK_FUZZ_CHECK(leads_through(child->first_entry, *child, group->first_entry, child_length),
                     "group " << name << " made by entry " << child->first_entry);
      pending.push_back({child, child_length});
    }
    std::vector<std::string> values;
    for (const RSMVariable& variable : group->variables) {
      QSK_FUZZ_CHECK(&variable.group() == group && variable.name() == "services",
                     "variable " << variable.full_name() << " kept in group " << group->name);
      values.emplace_back(variable.value);
    }
    const auto arrived = arrivals.find(group);
    QSK_FUZZ_CHECK(
        values == (arrived == arrivals.end() ? std::vector<std::string>() : arrived->second),
        "group " << group->name << " lists " << values.size() << " of its values");
    QSK_FUZZ_CHECK(group->variables.size() == values.size(),
                   "group " << group->name << " counts " << group->variables.size()
                            << " variables for " << values.size());
  }
}

void check_structure(const RSMGroup& rsm) {
  QSK::Framework::Remoting::check_structure(rsm, [](const RSMStructureFinding& finding) {
    QSK_FUZZ_CHECK(finding.code == 105 || finding.code == 106, "error code " << finding.code);
    QSK_FUZZ_CHECK(finding.code == 106 || finding.second_text.empty(),
                   "error 105 with a second text " << finding.second_text);
    // 105 is for the children of any group named "RSM" that the check
    // visits, also one inside an execution type.
    QSK_FUZZ_CHECK(finding.code == 106 ||
                       (finding.group->parent != nullptr && finding.group->parent->name == "RSM"),
                   "error 105 for " << finding.path << ", not a group under a group RSM");
    QSK_FUZZ_CHECK(finding.path.starts_with("RSM"), "a finding outside RSM: " << finding.path);
    QSK_FUZZ_CHECK(finding.entry_name == finding.group->first_entry,
                   "finding " << finding.path << " names entry " << finding.entry_name);
  });
}

// What a store that holds `name` once takes for it: its length, seven bits
// a byte, and its bytes.
std::size_t stored_bytes(std::string_view name) {
  std::size_t bytes = 1 + name.size();
  for (std::size_t size = name.size(); size >= 0x80; size >>= 7) ++bytes;
  return bytes;
}

// The entries of `text` into `tree` and `table` as read_rsm places them,
// `as_lists` or each line on its own. Returns what the services values take
// in a name store; `arrivals` receives them by group, and `services`, when
// given, as a set.
std::size_t read_entries(std::string_view text, RSMTree& tree, RSMServiceTable& table,
                         bool as_lists, Arrivals& arrivals, std::set<std::string>* services) {
  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  std::size_t services_bytes = 0;
  RSMServiceTable::Update update(table);
  RSMEntry* entry = nullptr;
  for (const QSK::Fuzzing::NameValue& line : QSK::Fuzzing::name_value_lines(text)) {
    std::string value(line.value);
    strings.strip(value);
    if (!as_lists || entry == nullptr || entry->full_name != line.name) {
      entry = &tree.place_entry(line.name);
    }
    tree.add_value(*entry, value, update);
    if (entry->name == "services") {
      services_bytes += stored_bytes(value);
      arrivals[entry->group].push_back(value);
      if (services != nullptr) services->insert(value);
    }
  }
  return services_bytes;
}

// The table as "name{kernel|family|nodeClass}" texts, in its order, and
// what its names take in a store that holds each once.
std::pair<std::vector<std::string>, std::size_t> listing(const RSMServiceTable& table) {
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (const RSMServiceTable::Entry& entry : table) {
    const RSMServiceTable::Placement& placement = table.placement(entry);
    texts.push_back(std::string(table.name(entry)) + "{" + placement.kernel + "|" +
                    placement.family + "|" + placement.nodeClass + "}");
    bytes += stored_bytes(table.name(entry));
  }
  return {texts, bytes};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QSK::Fuzzing::discard_standard_output();
  QSK::Fuzzing::enable_trace("rr:UT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = QSK::Fuzzing::as_text(data, size);
  auto tree = std::make_unique<RSMTree>();
  RSMServiceTable table;
  std::set<std::string> services;
  Arrivals arrivals;
  read_entries(text, *tree, table, true, arrivals, &services);
  check_tree(tree->root(), arrivals);
  for (const RSMServiceTable::Entry& entry : table) {
    const std::string name(table.name(entry));
    QSK_FUZZ_CHECK(services.count(name) == 1, "table entry " << name << " from nowhere");
  }
  QSK_FUZZ_CHECK(table.size() == services.size(),
                 table.size() << " table entries for " << services.size() << " services");
  if (const RSMGroup* rsm = QSK::Framework::Remoting::find_child_group(tree->root(), "RSM")) {
    check_structure(*rsm);
  }

  QSK::Framework::Remoting::dump_group(tree->root(), 0);
  for (const RSMServiceTable::Entry& entry : table) {
    QSK::Framework::Remoting::print_service(table.name(entry), table.attributes(entry));
  }

  // Read twice more by the same table, each time into a fresh tree (the old
  // one going first, as in read_rsm), line by line and then as lists again,
  // the table lists the same, and the
  // copies that the reads leave behind do not pile up.
  const auto [first_listing, used_bytes] = listing(table);
  std::size_t largest = 0;
  for (const std::string& service : services) largest = std::max(largest, stored_bytes(service));
  for (int again = 1; again <= 2; ++again) {
    tree = std::make_unique<RSMTree>();
    arrivals.clear();
    const std::size_t read_bytes = read_entries(text, *tree, table, again == 2, arrivals, nullptr);
    check_tree(tree->root(), arrivals);
    QSK_FUZZ_CHECK(listing(table).first == first_listing,
                   "the table changed on reading the same entries again");
    // A name that does not fit the rest of a page (of 64 KiB) starts the
    // next one and leaves that rest unused.
    const std::size_t page_rests = table.name_store_size() / 65536 * largest;
    QSK_FUZZ_CHECK(table.name_store_size() <= 2 * used_bytes + read_bytes + page_rests,
                   table.name_store_size()
                       << " bytes in the name store for " << used_bytes << " in use");
  }
  return 0;
}
