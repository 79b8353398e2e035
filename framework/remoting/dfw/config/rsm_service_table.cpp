#include "framework/remoting/dfw/config/rsm_service_table.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <utility>

namespace QSK::Framework::Remoting {

namespace {

using Entry = RSMServiceTable::Entry;

bool name_before(const Entry& a, const Entry& b) { return a.name < b.name; }

// Eight bytes of a name from `offset` on as a number that orders like the
// bytes (a name that ends before padded with zero bytes, which sort first).
std::uint64_t bytes_key(const std::string& name, std::size_t offset) {
  std::uint64_t key = 0;
  for (std::size_t i = offset; i < offset + 8; ++i) {
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

// Sorts [first, last) by name, equal names keeping their order, through
// keys of the names' first sixteen bytes: most comparisons then need no
// access to a name, and each entry moves once. False when there is no memory for the
// keys; the range is then unchanged.
bool sort_by_keys(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) noexcept {
  struct Key {
    std::uint64_t high;  // bytes 0 to 7
    std::uint64_t low;   // bytes 8 to 15
    std::uint32_t at;    // position in the range
  };
  const auto count = static_cast<std::size_t>(last - first);
  if (count > UINT32_MAX) return false;
  std::vector<Key> keys;
  try {
    keys.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = first[static_cast<std::ptrdiff_t>(i)].name;
    keys.push_back({bytes_key(name, 0), bytes_key(name, 8), static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [first](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const std::string& name_a = first[a.at].name;
    const std::string& name_b = first[b.at].name;
    const int order = name_a.compare(name_b);
    return order != 0 ? order < 0 : a.at < b.at;
  });
  // keys[k].at is the position of the entry that belongs at k; follow each
  // cycle of that permutation, marking placed positions with their own.
  for (std::size_t start = 0; start < count; ++start) {
    if (keys[start].at == start) continue;
    Entry held = std::move(first[static_cast<std::ptrdiff_t>(start)]);
    std::size_t to = start;
    while (keys[to].at != start) {
      const std::size_t from = keys[to].at;
      first[static_cast<std::ptrdiff_t>(to)] = std::move(first[static_cast<std::ptrdiff_t>(from)]);
      keys[to].at = static_cast<std::uint32_t>(to);
      to = from;
    }
    first[static_cast<std::ptrdiff_t>(to)] = std::move(held);
    keys[to].at = static_cast<std::uint32_t>(to);
  }
  return true;
}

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
  const auto order = static_cast<std::uint32_t>(table_.entries_.size() - table_.merged_);
  table_.entries_.push_back(Entry{std::string(name), placement, order});
}

void RSMServiceTable::Update::finish(
    const std::function<void(const Entry* first, const Entry* last)>& repeated) {
  table_.sort_pending();
  const Entry* const pending_end = table_.entries_.data() + table_.entries_.size();
  for (const Entry* run = table_.entries_.data() + table_.merged_; run != pending_end;) {
    const Entry* run_end = run + 1;
    while (run_end != pending_end && run_end->name == run->name) ++run_end;
    if (run_end - run > 1) repeated(run, run_end);
    run = run_end;
  }
  table_.merge_sorted_pending();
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
  sort_pending();
  merge_sorted_pending();
}

void RSMServiceTable::sort_pending() noexcept {
  const auto sorted_end = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  // Every sort here keeps equal names in their order, so the later one stays
  // behind; without memory for their buffers they fall back to slower
  // in-place forms rather than fail.
  if (!sort_by_keys(sorted_end, entries_.end())) {
    std::stable_sort(sorted_end, entries_.end(), name_before);
  }
}

void RSMServiceTable::merge_sorted_pending() noexcept {
  const auto sorted_end = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  if (sorted_end == entries_.end()) return;
  entries_.erase(keep_last_of_each_name(sorted_end, entries_.end()), entries_.end());
  std::inplace_merge(entries_.begin(), sorted_end, entries_.end(), name_before);
  entries_.erase(keep_last_of_each_name(entries_.begin(), entries_.end()), entries_.end());
  merged_ = entries_.size();
}

}  // namespace QSK::Framework::Remoting
