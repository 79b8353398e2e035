// The leaves of a loaded configuration file by entry, for messages that point
// into the file. Found on demand by parsing the file again, so that a load
// itself keeps no position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "configuration_content.h"
#include "xml_configuration.h"

namespace QSK::Services::detail {

class LeafIndex {
 public:
  // Reads `path` (refusing more than `maxBytes`) and parses it as a load
  // does. False with the reason in `reason` when the file cannot be read or
  // parsed; the index is then empty.
  bool build(const std::string& path, std::uint64_t maxBytes, std::string& reason);

  // The number of entries the file gave.
  std::size_t entryCount() const { return content_.entryCount(); }
  // The leaves of the entry `name` in document order; empty for a name that
  // the file does not give.
  std::span<const XmlLeaf> leavesOf(std::string_view name) const;

 private:
  ConfigurationContent content_;
  std::vector<XmlLeaf> leaves_;           // grouped by entry, each group in document order
  std::vector<std::size_t> groupStarts_;  // entry i's leaves: [groupStarts_[i], groupStarts_[i+1])
};

}  // namespace QSK::Services::detail
