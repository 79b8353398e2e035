/*
 * Keeps one record per distinct name in chunks and finds it again through a linear-probing index
 * of 64-bit slots. A name is hashed once, in prepare; find_or_add probes with that hash and, on a
 * miss, makes all the room it needs, copies the name and only then fills the slot. Names and
 * descriptions share one monotonic buffer, which gives memory back only when the table goes.
 * Ordering plays no part in lookups: in_name_order sorts pointers to the records on request.
 */
#include "framework/remoting/dfw/config/node_class_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "framework/remoting/dfw/config/name_order_key.h"

namespace QSK::Framework::Remoting {

namespace {

constexpr int kInitialSlotBits = 4;
constexpr std::uint64_t kNumberBits = 0xFFFFFFFFu;

std::uint64_t hash_of(std::string_view name) {
  return static_cast<std::uint64_t>(std::hash<std::string_view>()(name));
}
std::uint64_t tag_of(std::uint64_t hash) { return hash & ~kNumberBits; }
// The home slot of a hash (or of a slot's tag) in an index of 1 << `bits`.
std::size_t home_of(std::uint64_t hash, int bits) {
  // `bits` must not be 0, as a shift by 64 is undefined; callers check for an empty index first.
  // With 4 bits, a hash starting 0xA3 has home slot 10.
  return static_cast<std::size_t>(hash >> (64 - bits));
}

}  // namespace

std::uint64_t NodeClassTable::prepare(std::string_view name) const {
  const std::uint64_t hash = hash_of(name);
  if (!slots_.empty()) __builtin_prefetch(&slots_[home_of(hash, slot_bits_)]);
  return hash;
}

CollectedNodeClass& NodeClassTable::find_or_add(std::string_view name, std::uint64_t prepared) {
  const std::uint64_t hash = prepared;
  if (!slots_.empty()) {
    const std::uint64_t found = slot_for(name, hash);
    if (found != 0) return at(static_cast<std::uint32_t>((found & kNumberBits) - 1));
  }
  // Everything that can throw comes before the index refers to the record.
  if (2 * (std::size_t{size_} + 1) > slots_.size()) grow_index();
  // True when the last chunk is full (1024 >> 10 == 1 with one chunk). A chunk left empty by a
  // throw in store is used next time.
  if ((size_ >> kChunkBits) == chunks_.size()) {
    std::vector<CollectedNodeClass> chunk;
    chunk.reserve(kChunkSize);
    chunks_.push_back(std::move(chunk));
  }
  std::uint32_t name_size = 0;
  const char* stored = store(name, name_size);
  // Probed again because grow_index may have replaced the slots.
  std::uint64_t& slot = slot_for(name, hash);
  // Within the capacity reserved: nothing moves, nothing throws.
  CollectedNodeClass& added = chunks_.back().emplace_back();
  added.name_ = stored;
  added.name_size_ = name_size;
  added.max_processes = initial_limit_;
  // The first record stores 1, so no used slot is 0.
  slot = tag_of(hash) | ++size_;
  return added;
}

void NodeClassTable::set_description(CollectedNodeClass& node_class, std::string_view text) {
  std::uint32_t size = 0;
  // Stored first, so a throw leaves the old description in place.
  node_class.description_ = store(text, size);
  node_class.description_size_ = size;
  node_class.has_description_ = true;
}

std::vector<const CollectedNodeClass*> NodeClassTable::in_name_order() const {
  struct Keyed {
    std::uint64_t key;
    const CollectedNodeClass* node_class;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(size_);
  for (std::uint32_t number = 0; number < size_; ++number) {
    const CollectedNodeClass& node_class = at(number);
    keyed.push_back({name_order_key(node_class.name()), &node_class});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    // Names are compared only when keys tie, so a smaller key must mean a smaller name.
    return a.key != b.key ? a.key < b.key : a.node_class->name() < b.node_class->name();
  });
  std::vector<const CollectedNodeClass*> ordered;
  ordered.reserve(keyed.size());
  for (const Keyed& entry : keyed) ordered.push_back(entry.node_class);
  return ordered;
}

const char* NodeClassTable::store(std::string_view text, std::uint32_t& size) {
  if (text.size() > UINT32_MAX) throw std::length_error("node class text of 4 GiB or more");
  size = static_cast<std::uint32_t>(text.size());
  if (text.empty()) return nullptr;
  char* copy = static_cast<char*>(texts_.allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return copy;
}

std::uint64_t& NodeClassTable::slot_for(std::string_view name, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t index = home_of(hash, slot_bits_);; index = (index + 1) & mask) {
    std::uint64_t& slot = slots_[index];
    if (slot == 0) return slot;
    if (tag_of(slot) == tag_of(hash) &&
        at(static_cast<std::uint32_t>((slot & kNumberBits) - 1)).name() == name) {
      return slot;
    }
  }
}

void NodeClassTable::grow_index() {
  const int bits = slots_.empty() ? kInitialSlotBits : slot_bits_ + 1;
  // Filled aside and swapped in, so a failed allocation leaves the old index intact.
  std::vector<std::uint64_t> grown(std::size_t{1} << bits, 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint64_t held : slots_) {
    if (held == 0) continue;
    std::size_t index = home_of(held, bits);
    while (grown[index] != 0) index = (index + 1) & mask;
    grown[index] = held;
  }
  slots_.swap(grown);
  slot_bits_ = bits;
}

}  // namespace QSK::Framework::Remoting
