// Where the leaves of a loaded configuration file are, by entry, for messages
// that point into the file. Made by the load itself when it is asked to keep
// positions, so that they describe the bytes that were loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "xml_source_map.h"

namespace QSK::Services::detail {

// A leaf's line and column; 0 for a number beyond 32 bits, which no
// message shows.
struct LeafPlace {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

class LeafIndex {
 public:
  // While a load walks the document: leaf of entry `entry` starting at byte
  // `offset`, in document order; `holdsValue` false for a leaf that adds no
  // value to its entry.
  void addLeaf(std::size_t entry, std::size_t offset, bool holdsValue);
  // After the walk: finds the line and column of every leaf added, in one
  // pass over `text` (scanned by `map`), for `entryCount` entries.
  void finish(const XmlSourceMap& map, std::string_view text, std::size_t entryCount);

  // The leaves of entry `entry` (an index of the loaded content): first
  // those that hold a value, in document order (the n-th is the place of
  // the entry's n-th value), then the others, in document order.
  std::span<const LeafPlace> leavesOf(std::size_t entry) const;
  // How many of leavesOf(entry) hold a value.
  std::size_t valueLeafCount(std::size_t entry) const { return valueLeaves_[entry]; }
  // The leaves of every entry, after finish().
  std::size_t leafCount() const { return leaves_.size(); }

 private:
  // The entry of a pending leaf that holds no value has this bit set.
  static constexpr std::uint32_t kNoValue = std::uint32_t{1} << 31;

  // Places the pending leaves with or without a value at the cursors of
  // their entries, in one pass over `text`.
  void place(const XmlSourceMap& map, std::string_view text, bool holdingValues,
             std::vector<std::size_t>& next);

  // Until finish(), in document order.
  std::vector<std::size_t> pendingOffsets_;
  std::vector<std::uint32_t> pendingEntries_;
  std::vector<LeafPlace> leaves_;         // grouped by entry
  std::vector<std::size_t> groupStarts_;  // entry i's leaves: [groupStarts_[i], groupStarts_[i+1])
  std::vector<std::uint32_t> valueLeaves_;  // per entry
};

}  // namespace QSK::Services::detail
