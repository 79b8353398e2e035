#include "framework/remoting/dfw/config/rsm_service_table.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace QSK::Framework::Remoting {

namespace {

using Entry = RSMServiceTable::Entry;

using detail::stored_name;

// The bytes that a name of the store takes there, its prefix included.
std::size_t stored_size(const char* names, std::uint32_t at) {
  const std::string_view name = stored_name(names, at);
  return static_cast<std::size_t>(name.data() + name.size() - (names + at));
}

// Orders entries by their names in the store `names`.
struct NameBefore {
  bool operator()(const Entry& a, const Entry& b) const {
    return stored_name(names, a.name_at) < stored_name(names, b.name_at);
  }
  const char* names;
};

// Eight bytes of a name from `offset` on as a number that orders like the
// bytes (a name that ends before padded with zero bytes, which sort first).
std::uint64_t bytes_key(std::string_view name, std::size_t offset) {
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
bool sort_by_keys(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last,
                  const char* names) noexcept {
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
    const std::string_view name = stored_name(names, first[static_cast<std::ptrdiff_t>(i)].name_at);
    keys.push_back({bytes_key(name, 0), bytes_key(name, 8), static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [first, names](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const int order =
        stored_name(names, first[a.at].name_at).compare(stored_name(names, first[b.at].name_at));
    return order != 0 ? order < 0 : a.at < b.at;
  });
  // keys[k].at is the position of the entry that belongs at k; follow each
  // cycle of that permutation, marking placed positions with their own.
  for (std::size_t start = 0; start < count; ++start) {
    if (keys[start].at == start) continue;
    const Entry held = first[static_cast<std::ptrdiff_t>(start)];
    std::size_t to = start;
    while (keys[to].at != start) {
      const std::size_t from = keys[to].at;
      first[static_cast<std::ptrdiff_t>(to)] = first[static_cast<std::ptrdiff_t>(from)];
      keys[to].at = static_cast<std::uint32_t>(to);
      to = from;
    }
    first[static_cast<std::ptrdiff_t>(to)] = held;
    keys[to].at = static_cast<std::uint32_t>(to);
  }
  return true;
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

RSMServiceTable::Update::Update(RSMServiceTable& table) : table_(table) {
  table_.drop_unused_names();
}

void RSMServiceTable::Update::set(std::string_view name, std::uint32_t placement) {
  std::string& names = table_.names_;
  const std::size_t at = names.size();
  std::size_t prefix_bytes = 1;
  for (std::size_t size = name.size(); size >= 0x80; size >>= 7) ++prefix_bytes;
  // Every position in the store fits an entry's 32 bits.
  if (prefix_bytes + name.size() > (std::size_t{1} << 32) - at) {
    throw std::length_error("the RSM service names exceed 4 GiB");
  }
  try {
    std::size_t size = name.size();
    for (; size >= 0x80; size >>= 7) names.push_back(static_cast<char>((size & 0x7Fu) | 0x80u));
    names.push_back(static_cast<char>(size));
    names.append(name);
    const auto order = static_cast<std::uint32_t>(table_.entries_.size() - table_.merged_);
    table_.entries_.push_back(Entry{static_cast<std::uint32_t>(at), placement, order});
  } catch (...) {
    names.resize(at);
    throw;
  }
}

void RSMServiceTable::Update::finish(
    const std::function<void(std::string_view name, const Entry* first, const Entry* last)>&
        repeated) {
  table_.sort_pending();
  const char* const names = table_.names_.data();
  const Entry* const pending_end = table_.entries_.data() + table_.entries_.size();
  for (const Entry* run = table_.entries_.data() + table_.merged_; run != pending_end;) {
    const std::string_view name = stored_name(names, run->name_at);
    const Entry* run_end = run + 1;
    while (run_end != pending_end && stored_name(names, run_end->name_at) == name) ++run_end;
    if (run_end - run > 1) repeated(name, run, run_end);
    run = run_end;
  }
  table_.merge_sorted_pending();
}

const Entry* RSMServiceTable::find(std::string_view name) const {
  const char* const names = names_.data();
  const auto found =
      std::lower_bound(begin(), end(), name, [names](const Entry& entry, std::string_view key) {
        return stored_name(names, entry.name_at) < key;
      });
  return found != end() && this->name(*found) == name ? found : nullptr;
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
  if (!sort_by_keys(sorted_end, entries_.end(), names_.data())) {
    std::stable_sort(sorted_end, entries_.end(), NameBefore{names_.data()});
  }
}

void RSMServiceTable::merge_sorted_pending() noexcept {
  const auto sorted_end = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  if (sorted_end == entries_.end()) return;
  entries_.erase(keep_last_of_each_name(sorted_end, entries_.end()), entries_.end());
  std::inplace_merge(entries_.begin(), sorted_end, entries_.end(), NameBefore{names_.data()});
  entries_.erase(keep_last_of_each_name(entries_.begin(), entries_.end()), entries_.end());
  merged_ = entries_.size();
}

std::vector<Entry>::iterator RSMServiceTable::keep_last_of_each_name(
    std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) noexcept {
  if (first == last) return last;
  const char* const names = names_.data();
  auto kept = first;
  std::string_view name = stored_name(names, first->name_at);
  for (auto at = first, next = std::next(first); next != last; at = next++) {
    const std::string_view next_name = stored_name(names, next->name_at);
    if (next_name == name) {
      unused_name_bytes_ += stored_size(names, at->name_at);
    } else {
      *kept++ = *at;
    }
    name = next_name;
  }
  *kept++ = *std::prev(last);
  return kept;
}

void RSMServiceTable::drop_unused_names() noexcept {
  const std::size_t used = names_.size() - unused_name_bytes_;
  if (unused_name_bytes_ == 0 || unused_name_bytes_ < used) return;
  std::string kept;
  try {
    kept.reserve(used);
  } catch (const std::bad_alloc&) {
    return;
  }
  // In name order, which later merges and lookups walk. Between updates
  // every entry is merged.
  for (Entry& entry : entries_) {
    const char* const from = names_.data() + entry.name_at;
    const auto at = static_cast<std::uint32_t>(kept.size());
    kept.append(from, stored_size(names_.data(), entry.name_at));
    entry.name_at = at;
  }
  names_.swap(kept);
  unused_name_bytes_ = 0;
}

}  // namespace QSK::Framework::Remoting
