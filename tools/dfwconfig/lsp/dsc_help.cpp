/*
 * Finds which SD server a byte offset of the XML belongs to and describes the addresses that the
 * last read gave it. Leaf and record are matched by position alone: the leaves are parsed afresh
 * from the text, the rank of the value in the reader's order is worked out, and that rank indexes
 * the records. The records must therefore come from a read of this same text, and the ranking must
 * follow the reader's order exactly.
 */
#include "tools/dfwconfig/lsp/dsc_help.h"

#include <algorithm>
#include <map>

#include "tools/dfwconfig/lsp/xml_context.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

using Framework::Remoting::SDAddrInfo;

// The position of the value of `leaf` among the records of a read: the
// reader walks the entries in the order of their first leaves and each
// entry's values in document order, a record per value.
std::size_t recordIndexOf(const std::vector<XmlLeaf>& leaves, const XmlLeaf& leaf) {
  // The keys are views of the entry names, so `leaves` must stay as it is while the map is in use.
  std::map<std::string_view, std::size_t> firstLeaf;  // entry -> its first leaf's index
  for (std::size_t i = 0; i < leaves.size(); ++i) firstLeaf.try_emplace(leaves[i].entry, i);
  const std::size_t entryOrder = firstLeaf.at(leaf.entry);
  std::size_t index = 0;
  for (const XmlLeaf& other : leaves) {
    if (!other.addsValue) continue;
    // Leaves of entries A, B, A rank as A, A, B: the second A gets 1, and B gets 2 because both A
    // values go before it.
    if ((other.entry == leaf.entry && other.start < leaf.start) ||
        firstLeaf.at(other.entry) < entryOrder) {
      ++index;
    }
  }
  return index;
}

std::string addressText(const std::string& host, std::int32_t port) {
  return "`" + host + "` port " + std::to_string(port);
}

}  // namespace

std::optional<std::string> dscHover(std::string_view text, std::size_t offset,
                                    const std::vector<SDAddrInfo>* servers,
                                    std::string_view unread) {
  const std::vector<XmlLeaf> leaves = xmlLeaves(text);
  const auto leaf = std::find_if(leaves.begin(), leaves.end(), [&](const XmlLeaf& candidate) {
    return candidate.start <= offset && offset < candidate.end;
  });
  if (leaf == leaves.end()) return std::nullopt;
  std::string hover = "SD server of entry `" + leaf->entry + "`\n\n";
  if (!leaf->addsValue) {
    return hover + "An empty leaf marked list=\"true\": it makes its entry a list and names no " +
           "server.";
  }
  if (servers == nullptr) return hover + std::string(unread);
  const std::size_t index = recordIndexOf(leaves, *leaf);
  // A read that stopped early leaves fewer records than values: with 2 records, the value of rank
  // 2 has none.
  if (index >= servers->size()) {
    return hover + "No addresses: the last read stopped at this value or an earlier one (see " +
           "the diagnostics).";
  }
  const SDAddrInfo& server = (*servers)[index];
  hover += "Resolved to " + addressText(server.firstHost, server.firstPort) + " and " +
           addressText(server.secondHost, server.secondPort) + ", IPv" +
           std::to_string(server.ipVersion);
  if (!server.hostName.empty())
    hover += "; the second host from the name `" + server.hostName + "`";
  return hover + ".";
}

}  // namespace QSK::Tools::DfwConfig::Lsp
