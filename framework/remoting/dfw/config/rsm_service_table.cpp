#include "framework/remoting/dfw/config/rsm_service_table.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace QSK::Framework::Remoting {

namespace {

using Entry = RSMServiceTable::Entry;

bool name_before(const Entry& a, const Entry& b) { return a.name < b.name; }

// Keeps the last entry of every run of equal names in [first, last), which
// is sorted by name, and returns the end of what stays.
std::vector<Entry>::iterator keep_last_of_each_name(std::vector<Entry>::iterator first,
                                                    std::vector<Entry>::iterator last) {
  auto kept = first;
  for (auto at = first; at != last; ++at) {
    if (std::next(at) != last && std::next(at)->name == at->name) continue;
    if (kept != at) *kept = std::move(*at);
    ++kept;
  }
  return kept;
}

}  // namespace

std::size_t RSMServiceTable::PlacementHash::operator()(const Placement& placement) const {
  const std::hash<std::string> hash;
  std::size_t h = hash(placement.kernel);
  h = h * 31 + hash(placement.family);
  return h * 31 + hash(placement.nodeClass);
}

std::uint32_t RSMServiceTable::Update::placement(std::string_view kernel, std::string_view family,
                                                 std::string_view nodeClass) {
  Placement key{std::string(kernel), std::string(family), std::string(nodeClass)};
  const auto handle = static_cast<std::uint32_t>(table_.placements_.size());
  auto [slot, inserted] = table_.placement_index_.try_emplace(std::move(key), handle);
  if (inserted) {
    try {
      table_.placements_.push_back(&slot->first);
    } catch (...) {
      table_.placement_index_.erase(slot);
      throw;
    }
  }
  return slot->second;
}

void RSMServiceTable::Update::set(std::string_view name, std::uint32_t placement) {
  table_.entries_.push_back(Entry{std::string(name), placement});
}

const Entry* RSMServiceTable::find(std::string_view name) const {
  const auto found =
      std::lower_bound(begin(), end(), name,
                       [](const Entry& entry, std::string_view key) { return entry.name < key; });
  return found != end() && found->name == name ? found : nullptr;
}

ServiceAttributes RSMServiceTable::attributes(const Entry& entry) const {
  const Placement& placed = placement(entry);
  ServiceAttributes attributes;
  attributes.kernel = placed.kernel;
  attributes.family = placed.family;
  attributes.nodeClass = placed.nodeClass;
  return attributes;
}

void RSMServiceTable::merge_pending() noexcept {
  const auto sorted_end = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  if (sorted_end == entries_.end()) return;
  // Both algorithms keep equal names in their order, so the later one stays
  // behind; without memory for a buffer they fall back to slower in-place
  // forms rather than fail.
  std::stable_sort(sorted_end, entries_.end(), name_before);
  entries_.erase(keep_last_of_each_name(sorted_end, entries_.end()), entries_.end());
  std::inplace_merge(entries_.begin(), sorted_end, entries_.end(), name_before);
  entries_.erase(keep_last_of_each_name(entries_.begin(), entries_.end()), entries_.end());
  merged_ = entries_.size();
}

}  // namespace QSK::Framework::Remoting
