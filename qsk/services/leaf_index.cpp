#include "leaf_index.h"

#include <limits>
#include <stdexcept>

namespace QSK::Services::detail {

void LeafIndex::addLeaf(std::size_t entry, std::size_t offset, bool holdsValue) {
  // A file of 2^31 entries would take gigabytes of leaves first.
  if (entry >= kNoValue) throw std::length_error("too many entries to keep their positions");
  pendingOffsets_.push_back(offset);
  pendingEntries_.push_back(static_cast<std::uint32_t>(entry) | (holdsValue ? 0 : kNoValue));
}

void LeafIndex::finish(const XmlSourceMap& map, std::string_view text, std::size_t entryCount) {
  groupStarts_.assign(entryCount + 1, 0);
  valueLeaves_.assign(entryCount, 0);
  bool someWithoutValue = false;
  for (const std::uint32_t tagged : pendingEntries_) {
    const std::uint32_t entry = tagged & ~kNoValue;
    ++groupStarts_[entry + 1];
    if ((tagged & kNoValue) == 0) {
      ++valueLeaves_[entry];
    } else {
      someWithoutValue = true;
    }
  }
  for (std::size_t i = 1; i < groupStarts_.size(); ++i) groupStarts_[i] += groupStarts_[i - 1];
  leaves_.resize(pendingOffsets_.size());
  // The leaves with a value fill each group from its start; those without
  // one then follow from where they stopped.
  std::vector<std::size_t> next(groupStarts_.begin(), groupStarts_.end() - 1);
  place(map, text, true, next);
  if (someWithoutValue) place(map, text, false, next);
  // Given back (assigning {} would keep their capacity): a read's records,
  // its peak, come later (RSM 1M with findings: 12 MB).
  std::vector<std::size_t>().swap(pendingOffsets_);
  std::vector<std::uint32_t>().swap(pendingEntries_);
}

void LeafIndex::place(const XmlSourceMap& map, std::string_view text, bool holdingValues,
                      std::vector<std::size_t>& next) {
  const auto narrow = [](std::uint64_t n) {
    return n <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(n) : 0;
  };
  map.forEachAscending(
      text, pendingOffsets_.size(),
      [&](std::size_t i) {
        const bool holds = (pendingEntries_[i] & kNoValue) == 0;
        return holds == holdingValues ? pendingOffsets_[i] : XmlSourceMap::kSkip;
      },
      [&](std::size_t i, SourcePosition position) {
        leaves_[next[pendingEntries_[i] & ~kNoValue]++] = {narrow(position.line),
                                                           narrow(position.column)};
      });
}

std::span<const LeafPlace> LeafIndex::leavesOf(std::size_t entry) const {
  return std::span<const LeafPlace>(leaves_).subspan(groupStarts_[entry],
                                                     groupStarts_[entry + 1] - groupStarts_[entry]);
}

}  // namespace QSK::Services::detail
