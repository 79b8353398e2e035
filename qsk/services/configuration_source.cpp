/*
 * Parses a configuration file again to learn where its leaves stand, grouping them by entry in
 * build so that leavesOf can return one entry's leaves as a slice without copying.
 */
#include "configuration_source.h"

#include <utility>

#include "platform/platform.h"

namespace QSK::Services::detail {

bool LeafIndex::build(const std::string& path, std::uint64_t maxBytes, std::string& reason) {
  std::string document;
  if (!QSK::Platform::readRegularFile(path, maxBytes, document, reason)) return false;
  std::vector<XmlLeaf> inDocumentOrder;
  XmlError error;
  if (!parseXmlConfiguration(document, content_, error, &inDocumentOrder)) {
    reason = std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.problem;
    content_ = ConfigurationContent();
    return false;
  }
  // A stable counting sort by entry keeps each entry's leaves in document
  // order.
  groupStarts_.assign(entryCount() + 1, 0);
  // Counting one slot further on lets the running sum yield start offsets: entries with 2, 1 and 3
  // leaves give 0, 2, 1, 3 and then 0, 2, 3, 6. The extra last slot ends the final group.
  for (const XmlLeaf& leaf : inDocumentOrder) ++groupStarts_[leaf.entry + 1];
  for (std::size_t i = 1; i < groupStarts_.size(); ++i) groupStarts_[i] += groupStarts_[i - 1];
  std::vector<std::size_t> next(groupStarts_.begin(), groupStarts_.end() - 1);
  leaves_.resize(inDocumentOrder.size());
  for (const XmlLeaf& leaf : inDocumentOrder) leaves_[next[leaf.entry]++] = leaf;
  return true;
}

std::span<const XmlLeaf> LeafIndex::leavesOf(std::string_view name) const {
  const std::size_t entry = content_.find(name);
  if (entry == ConfigurationContent::kNone) return {};
  return std::span<const XmlLeaf>(leaves_).subspan(groupStarts_[entry],
                                                   groupStarts_[entry + 1] - groupStarts_[entry]);
}

}  // namespace QSK::Services::detail
