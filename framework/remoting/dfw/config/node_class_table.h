// The node classes that one NCC read collects, kept compactly: a read holds
// them while the configuration and its list of entry names are alive, which
// is when it needs the most memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace QSK::Framework::Remoting {

// One node class as the file describes it so far. The texts lie in the
// table's own store; 32-bit sizes keep the record at 40 bytes.
class CollectedNodeClass {
  friend class NodeClassTable;
  const char* name_ = nullptr;
  const char* description_ = nullptr;
  std::uint32_t name_size_ = 0;
  std::uint32_t description_size_ = 0;

 public:
  // No entry has set the attribute yet.
  static constexpr std::uint32_t kNoSetter = static_cast<std::uint32_t>(-1);

  std::string_view name() const { return {name_, name_size_}; }
  // Meaningful only when has_description().
  std::string_view description() const { return {description_, description_size_}; }
  // False: the node class keeps the default description.
  bool has_description() const { return has_description_; }

  std::int32_t max_processes = 0;
  // Positions in the entry names of the entries that last set the limit and
  // the description, for the findings about an attribute given twice.
  std::uint32_t limit_setter = kNoSetter;
  std::uint32_t description_setter = kNoSetter;

 private:
  bool has_description_ = false;
};

// Node classes by name, in order of first appearance, with an open-addressing
// index of record numbers whose keys are the records' own names. One thread
// at a time.
class NodeClassTable {
 public:
  // New node classes start with the limit `initial_limit`.
  explicit NodeClassTable(std::int32_t initial_limit) : initial_limit_(initial_limit) {}
  NodeClassTable(const NodeClassTable&) = delete;
  NodeClassTable& operator=(const NodeClassTable&) = delete;

  // The node class named `name`, added (with a copy of the name, the initial
  // limit and the default description) when the table has none of that name.
  // The reference stays valid as long as the table. Throws std::bad_alloc
  // (std::length_error for a name of 4 GiB or more); the table then holds
  // the node classes it held before.
  CollectedNodeClass& find_or_add(std::string_view name);
  // Gives `node_class`, one of this table's, a copy of `text` as its
  // description. Throws as find_or_add; `node_class` is then unchanged.
  void set_description(CollectedNodeClass& node_class, std::string_view text);

  std::size_t size() const { return size_; }
  // Every node class, in byte order of the names (a name that begins another
  // comes first).
  std::vector<const CollectedNodeClass*> in_name_order() const;

 private:
  static constexpr std::uint32_t kEmptySlot = static_cast<std::uint32_t>(-1);
  // Records live in chunks of 1024 (40 KiB), which never move.
  static constexpr unsigned kChunkBits = 10;
  static constexpr std::uint32_t kChunkSize = std::uint32_t{1} << kChunkBits;

  CollectedNodeClass& at(std::uint32_t number) const {
    return chunks_[number >> kChunkBits][number & (kChunkSize - 1)];
  }
  // A copy of `text` in the store, and its size. Throws std::length_error for
  // a text of 4 GiB or more.
  const char* store(std::string_view text, std::uint32_t& size);
  // The slot that holds `name`'s record number, or the empty slot where it
  // belongs.
  std::uint32_t& slot_for(std::string_view name, std::size_t hash);
  void grow_index();

  std::int32_t initial_limit_;
  std::pmr::monotonic_buffer_resource texts_;
  std::vector<std::unique_ptr<CollectedNodeClass[]>> chunks_;
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> slots_;  // a power of two of them, at most half in use
};

}  // namespace QSK::Framework::Remoting
