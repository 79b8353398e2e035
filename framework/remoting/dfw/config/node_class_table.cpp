/*
 * Gathers node classes by name while a file is read and lists them in sorted order at the end.
 * Records sit in fixed chunks, their texts in a store that only grows, and a hash index maps names
 * to record numbers. Nothing is moved or removed, so references and text views last as long as the
 * table.
 */
#include "framework/remoting/dfw/config/node_class_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "framework/remoting/dfw/config/name_order_key.h"

namespace QSK::Framework::Remoting {

namespace {

// A power of two, because probing masks the hash; doubling keeps it one. Sixteen slots serve eight
// records, and the ninth doubles them.
constexpr std::size_t kInitialSlots = 16;

std::size_t hash_of(std::string_view name) { return std::hash<std::string_view>()(name); }

}  // namespace

CollectedNodeClass& NodeClassTable::find_or_add(std::string_view name) {
  const std::size_t hash = hash_of(name);
  // Without slots the mask in slot_for would wrap around and index an empty vector.
  if (!slots_.empty()) {
    const std::uint32_t found = slot_for(name, hash);
    if (found != kEmptySlot) return at(found);
  }
  // Everything that can throw comes before the index refers to the record.
  if (2 * (std::size_t{size_} + 1) > slots_.size()) grow_index();
  // True only when every chunk is full: record 1024 gives 1 with one chunk present. A chunk left
  // by a call that threw later is used by the next one.
  if ((size_ >> kChunkBits) == chunks_.size())
    chunks_.push_back(std::make_unique<CollectedNodeClass[]>(kChunkSize));
  std::uint32_t name_size = 0;
  const char* stored = store(name, name_size);
  // Looked up again, since growing the index may have moved the free slot.
  std::uint32_t& slot = slot_for(name, hash);
  CollectedNodeClass& added = at(size_);
  added.name_ = stored;
  added.name_size_ = name_size;
  added.max_processes = initial_limit_;
  slot = size_++;
  return added;
}

void NodeClassTable::set_description(CollectedNodeClass& node_class, std::string_view text) {
  std::uint32_t size = 0;
  // Throws before any field changes. A replaced text stays in the store until the table goes.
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
  // A null pointer with size 0 is a valid empty view.
  if (text.empty()) return nullptr;
  char* copy = static_cast<char*>(texts_.allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return copy;
}

// Ends because at least half the slots are empty.
std::uint32_t& NodeClassTable::slot_for(std::string_view name, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
    std::uint32_t& slot = slots_[index];
    if (slot == kEmptySlot || at(slot).name() == name) return slot;
  }
}

void NodeClassTable::grow_index() {
  // Built aside, so a failed allocation leaves the old index whole. Names are distinct, so placing
  // them needs no comparison.
  std::vector<std::uint32_t> grown(std::max(kInitialSlots, 2 * slots_.size()), kEmptySlot);
  const std::size_t mask = grown.size() - 1;
  for (std::uint32_t number = 0; number < size_; ++number) {
    std::size_t index = hash_of(at(number).name()) & mask;
    while (grown[index] != kEmptySlot) index = (index + 1) & mask;
    grown[index] = number;
  }
  slots_.swap(grown);
}

}  // namespace QSK::Framework::Remoting
