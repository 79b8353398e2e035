// The node classes that one NCC read collects, kept compactly: a read holds
// them while the configuration and its list of entry names are alive, which
// is when it needs the most memory.
#pragma once

#include <cstddef>
#include <cstdint>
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
//
// Why not std::unordered_map<std::string_view, record number> over the
// records' names: a node of its own per node class besides the bucket array,
// and a probe that follows a pointer to the node and one to its name, where
// this index compares 32 bits of the hash kept in the slot first: each name
// added and found again costs 3.3 times less (reader_steps_bench,
// BM_NodeClassIndex: 11.2 against 29.7 ms for 100k node classes, 359 against
// 1178 ms for 1M).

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
  CollectedNodeClass& find_or_add(std::string_view name) {
    return find_or_add(name, prepare(name));
  }
  // What find_or_add of `name` needs to know, with the index slot where its
  // search starts fetched into the cache meanwhile: in a large table that
  // slot is a cache miss for nearly every new name, which a caller with work
  // to do before it adds `name` waits for while it does that work.
  std::uint64_t prepare(std::string_view name) const;
  // find_or_add of `name`, given what prepare(name) returned (the table may
  // have changed since).
  CollectedNodeClass& find_or_add(std::string_view name, std::uint64_t prepared);
  // Gives `node_class`, one of this table's, a copy of `text` as its
  // description. Throws as find_or_add; `node_class` is then unchanged.
  void set_description(CollectedNodeClass& node_class, std::string_view text);

  std::size_t size() const { return size_; }
  // Every node class, in byte order of the names (a name that begins another
  // comes first).
  std::vector<const CollectedNodeClass*> in_name_order() const;

 private:
  // Records live in chunks of 1024 (40 KiB), which never move: each is
  // reserved whole and filled as node classes come, so that a file of a few
  // node classes touches the first page of its chunk instead of all ten
  // (constructing the whole chunk ahead: 8 more page faults for the example
  // NCC file, a fifth of what its read costs in page faults).
  static constexpr unsigned kChunkBits = 10;
  static constexpr std::uint32_t kChunkSize = std::uint32_t{1} << kChunkBits;

  CollectedNodeClass& at(std::uint32_t number) {
    return chunks_[number >> kChunkBits][number & (kChunkSize - 1)];
  }
  const CollectedNodeClass& at(std::uint32_t number) const {
    return chunks_[number >> kChunkBits][number & (kChunkSize - 1)];
  }
  // A copy of `text` in the store, and its size. Throws std::length_error for
  // a text of 4 GiB or more.
  const char* store(std::string_view text, std::uint32_t& size);
  // The slot that holds `name`'s record, or the empty slot where it belongs.
  std::uint64_t& slot_for(std::string_view name, std::uint64_t hash);
  void grow_index();

  std::int32_t initial_limit_;
  std::pmr::monotonic_buffer_resource texts_;
  std::vector<std::vector<CollectedNodeClass>> chunks_;
  std::uint32_t size_ = 0;
  // A power of two of them, at most half in use. A slot holds the upper half
  // of its record's name's hash above the record number + 1 (0: empty), so
  // that a probe looks at a record only when 32 bits of the hash agree (with
  // record numbers alone, bench/e2e product_reader ncc 1M took 877 ms of CPU
  // time instead of 820); the top bits of that half give the home slot, so
  // growing hashes no name.
  std::vector<std::uint64_t> slots_;
  int slot_bits_ = 0;
};

}  // namespace QSK::Framework::Remoting
