#include "framework/remoting/dfw/config/rsm_service_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "framework/remoting/dfw/config/name_order_key.h"

namespace QSK::Framework::Remoting {

namespace {

using Entry = RSMServiceTable::Entry;
// One per service name that the table holds.
static_assert(sizeof(Entry) == 8);

// Orders entries by their names in `names`.
struct NameBefore {
  bool operator()(const Entry& a, const Entry& b) const {
    return names->name(a.name_at) < names->name(b.name_at);
  }
  const RSMNameStore* names;
};

// Sorts [first, last) by name, equal names keeping their order, through
// keys of the names' first sixteen bytes: most comparisons then need no
// access to a name, and each entry moves once. `origins`, when not null,
// receives each entry's position before the sort. False when there is no
// memory for the keys; the range is then unchanged.
bool sort_by_keys(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last,
                  const RSMNameStore& names, std::uint32_t* origins) noexcept {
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
    const std::string_view name = names.name(first[static_cast<std::ptrdiff_t>(i)].name_at);
    keys.push_back(
        {name_order_key(name, 0), name_order_key(name, 8), static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [first, &names](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const int order = names.name(first[a.at].name_at).compare(names.name(first[b.at].name_at));
    return order != 0 ? order < 0 : a.at < b.at;
  });
  if (origins != nullptr) {
    for (std::size_t k = 0; k < count; ++k) origins[k] = keys[k].at;
  }
  // keys[k].at is the position of the entry that belongs at k. The entries
  // are gathered in that order into the keys, whose sort fields are done
  // with, and copied back: the reads of the gather do not wait for each
  // other, where following the permutation's cycles in place makes each read
  // wait for the one before it, a cache miss apiece in a large table (bench/e2e
  // product_reader rsm 1M: 730 -> 590 ms of CPU time), and no memory is added.
  static_assert(sizeof(Entry) == sizeof(Key::high));
  for (Key& key : keys) {
    std::memcpy(&key.high, &first[static_cast<std::ptrdiff_t>(key.at)], sizeof(Entry));
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::memcpy(&first[static_cast<std::ptrdiff_t>(k)], &keys[k].high, sizeof(Entry));
  }
  return true;
}

// Room in `items` for `more` items, growing by half at least so that adding
// blocks one by one stays linear.
template <typename Item>
void reserve_more(std::vector<Item>& items, std::size_t more) {
  if (items.capacity() - items.size() >= more) return;
  items.reserve(items.size() + std::max(more, items.size() / 2 + 1));
}

}  // namespace

std::uint32_t RSMNameStore::add(std::string_view name) {
  char prefix[10];
  std::size_t prefix_bytes = 0;
  std::size_t size = name.size();
  for (; size >= 0x80; size >>= 7) {
    prefix[prefix_bytes++] = static_cast<char>((size & 0x7Fu) | 0x80u);
  }
  prefix[prefix_bytes++] = static_cast<char>(size);
  const std::uint64_t needed = prefix_bytes + name.size();
  std::uint64_t at = end_;
  const std::uint64_t pages_end = pages_.size() * kPageSize;
  if (needed > pages_end - at) {
    // A block of its own, from the start of the next page.
    at = pages_end;
    const std::uint64_t pages = (needed + kPageSize - 1) / kPageSize;
    if (at + pages * kPageSize > (std::uint64_t{1} << 32)) {
      throw std::length_error("the RSM service names exceed 4 GiB");
    }
    reserve_more(pages_, pages);
    reserve_more(blocks_, 1);
    auto block = std::make_unique_for_overwrite<char[]>(pages * kPageSize);
    for (std::uint64_t page = 0; page < pages; ++page) {
      pages_.push_back(block.get() + page * kPageSize);
    }
    blocks_.push_back(std::move(block));
  }
  char* const bytes = pages_[at >> kPageBits] + (at & (kPageSize - 1));
  std::memcpy(bytes, prefix, prefix_bytes);
  if (!name.empty()) std::memcpy(bytes + prefix_bytes, name.data(), name.size());
  end_ = at + needed;
  return static_cast<std::uint32_t>(at);
}

std::size_t RSMNameStore::stored_size(std::uint32_t at) const {
  const std::string_view stored = name(at);
  return static_cast<std::size_t>(stored.data() + stored.size() -
                                  (pages_[at >> kPageBits] + (at & (kPageSize - 1))));
}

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

RSMStoredName RSMServiceTable::Update::set(std::string_view name, std::uint32_t placement) {
  const std::uint32_t at = table_.names_.add(name);
  try {
    table_.entries_.push_back(Entry{at, placement});
  } catch (...) {
    table_.unused_name_bytes_ += table_.names_.stored_size(at);
    throw;
  }
  return table_.names_.stored(at);
}

void RSMServiceTable::Update::finish(
    const std::function<void(std::string_view name, const std::uint32_t* first,
                             const std::uint32_t* last)>& repeated) {
  // The set() numbers exist only here: the entries would otherwise carry
  // them for every read, with or without a receiver.
  const Entry* const pending = table_.entries_.data() + table_.merged_;
  const Entry* const pending_end = table_.entries_.data() + table_.entries_.size();
  std::vector<std::uint32_t> orders(static_cast<std::size_t>(pending_end - pending));
  if (!table_.sort_pending(orders.data())) throw std::bad_alloc();
  const RSMNameStore& names = table_.names_;
  for (const Entry* run = pending; run != pending_end;) {
    const std::string_view name = names.name(run->name_at);
    const Entry* run_end = run + 1;
    while (run_end != pending_end && names.name(run_end->name_at) == name) ++run_end;
    if (run_end - run > 1) repeated(name, &orders[run - pending], &orders[run_end - pending]);
    run = run_end;
  }
  table_.merge_sorted_pending();
}

const Entry* RSMServiceTable::find(std::string_view name) const {
  const auto found =
      std::lower_bound(begin(), end(), name, [this](const Entry& entry, std::string_view key) {
        return names_.name(entry.name_at) < key;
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
  sort_pending(nullptr);
  merge_sorted_pending();
}

bool RSMServiceTable::sort_pending(std::uint32_t* orders) noexcept {
  const auto sorted_end = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  // Every sort here keeps equal names in their order, so the later one stays
  // behind; without memory for their buffers they fall back to slower
  // in-place forms rather than fail.
  if (sort_by_keys(sorted_end, entries_.end(), names_, orders)) return true;
  if (orders != nullptr) return false;
  std::stable_sort(sorted_end, entries_.end(), NameBefore{&names_});
  return true;
}

void RSMServiceTable::merge_sorted_pending() noexcept {
  const auto sorted_end = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  if (sorted_end == entries_.end()) return;
  entries_.erase(keep_last_of_each_name(sorted_end, entries_.end()), entries_.end());
  std::inplace_merge(entries_.begin(), sorted_end, entries_.end(), NameBefore{&names_});
  entries_.erase(keep_last_of_each_name(entries_.begin(), entries_.end()), entries_.end());
  merged_ = entries_.size();
}

std::vector<Entry>::iterator RSMServiceTable::keep_last_of_each_name(
    std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) noexcept {
  if (first == last) return last;
  auto kept = first;
  std::string_view name = names_.name(first->name_at);
  for (auto at = first, next = std::next(first); next != last; at = next++) {
    const std::string_view next_name = names_.name(next->name_at);
    if (next_name == name) {
      unused_name_bytes_ += names_.stored_size(at->name_at);
    } else {
      *kept++ = *at;
    }
    name = next_name;
  }
  *kept++ = *std::prev(last);
  return kept;
}

void RSMServiceTable::drop_unused_names() noexcept {
  if (unused_name_bytes_ == 0 || unused_name_bytes_ < names_.size() - unused_name_bytes_) return;
  // In name order, which later merges and lookups walk. Between updates
  // every entry is merged.
  try {
    std::vector<std::uint32_t> moved;
    moved.reserve(entries_.size());
    RSMNameStore kept;
    for (const Entry& entry : entries_) moved.push_back(kept.add(names_.name(entry.name_at)));
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].name_at = moved[i];
    names_.swap(kept);
    unused_name_bytes_ = 0;
  } catch (const std::exception&) {
    // Without memory (or positions) for the copy the old store stays.
  }
}

}  // namespace QSK::Framework::Remoting
