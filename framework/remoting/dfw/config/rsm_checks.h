// The warnings of the RSM file: what the reader accepts without complaint but
// is almost always a mistake. Taken from the entries as the group tree placed
// them, by the tree's own rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/config/read_findings.h"
#include "framework/remoting/dfw/config/rsm_group.h"
#include "framework/remoting/dfw/config/rsm_service_table.h"

namespace QSK::Framework::Remoting {

// A node class that the RSM file names, where it names it, to be checked
// against an NCC file later.
struct RSMNodeClassUse {
  std::string node_class;
  std::string context;  // " of family \"core\"", or empty for a node class group
  ConfigFinding place;  // of the leaf: file, line, column, entry, digest; no code or message
  // A node class group: the component of the entry that names it, counted
  // from the last (XmlNamePlaces::find); a node_class_name: none, as the
  // name is its value.
  std::optional<std::size_t> up;
};

// Each call does nothing while `findings` does not collect. REQUIRES: the
// entries handed in outlive the checks (they live in the read's tree).
class RSMChecks {
 public:
  // The node classes that the file names go to `node_class_uses`.
  RSMChecks(ReadFindings& findings, std::vector<RSMNodeClassUse>& node_class_uses)
      : findings_(findings), node_class_uses_(node_class_uses) {}

  // Value `index` (from 0) of `entry`, as the tree received it, in the order
  // of reading; the values of one entry follow each other. Inline: the read
  // calls it for every value.
  void value(const RSMEntry& entry, std::size_t index, std::string_view value) {
    if (findings_.collecting()) note_value(entry, index, value);
  }
  // After the last value: what needs the whole file. Services named more
  // than once are found by the sort of `table`, the update that received
  // the read's service names, which this ends.
  void finish(RSMServiceTable::Update& table);

 private:
  struct ServicesEntry {
    const RSMEntry* entry;
    std::uint32_t first_value;  // the number of services values before its first
    bool below_misnamed;        // its warnings of place are those of a misnamed group
  };

  void note_value(const RSMEntry& entry, std::size_t index, std::string_view value);
  // Whether a group on the way to `entry` has a name the reader does not
  // know where it stands, close to one it does; warns once about each such
  // group (the outermost on the way), where its name is written.
  bool below_misnamed_group(const RSMEntry& entry);
  bool misnamed(const RSMGroup& group);
  // Notes the node class groups on the way to `entry`, each once.
  void note_node_class_groups(const RSMEntry& entry);
  // Warns about each earlier naming of service `name`, whose services value
  // numbers are [first, last), the last one the naming that stays.
  void warn_repeated(std::string_view name, const std::uint32_t* first, const std::uint32_t* last);
  // The entry and value index of the services value number `order`.
  std::pair<const RSMEntry*, std::size_t> value_at(std::uint32_t order) const;

  ReadFindings& findings_;
  std::vector<ServicesEntry> services_entries_;         // in order of their first value
  std::uint32_t services_values_ = 0;                   // so far, in the order the table gets them
  std::unordered_map<const RSMGroup*, bool> misnamed_;  // the groups judged so far
  std::vector<RSMNodeClassUse>& node_class_uses_;
  std::unordered_map<const RSMGroup*, bool> node_class_groups_;  // noted so far
};

}  // namespace QSK::Framework::Remoting
