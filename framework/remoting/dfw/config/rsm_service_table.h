// The RSM service table: every service name (or name pattern) that a
// "services" entry gave, in plain byte order of the names, with the
// execution type, family and node class of its latest placement. It belongs
// to the reader object, only grows, and keeps the names of earlier reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

// A name where an RSMNameStore keeps it, its length in front: one pointer
// instead of a view, for holders of many names.
class RSMStoredName {
 public:
  explicit RSMStoredName(const char* stored) : stored_(stored) {}
  // Inline: sorts and merges call it for every comparison.
  std::string_view view() const {
    const char* byte = stored_;
    auto bits = static_cast<unsigned char>(*byte++);
    std::size_t size = bits & 0x7Fu;
    for (unsigned shift = 7; (bits & 0x80u) != 0; shift += 7) {
      bits = static_cast<unsigned char>(*byte++);
      size |= static_cast<std::size_t>(bits & 0x7Fu) << shift;
    }
    return {byte, size};
  }

 private:
  const char* stored_;
};

// Names, each stored as its length (seven bits a byte, the lowest first, the
// top bit marking that more follow) and its bytes, in pages that never move:
// a name stays where add() put it for as long as the store, so views of it
// stay valid. Positions are 32 bits.
//
// Why not a std::string per entry: an RSM file of short distinct names has a
// name for every value, and the records the read returns are 416 bytes each
// besides; a string takes 32 bytes and, beyond 15 bytes, a heap block of 32
// to 48 where the store takes the name and a byte, and the table's entries
// shrink from 40 bytes to 8. These, the tree's variables referring to the
// stored names and values 8 bytes smaller in the configuration took
// dfwconfig rsm on run-bench's 1M file from a peak of 583 MiB to 485.7 (its
// bound: 497.9). A std::string or std::vector as the store would move, and
// copy every name, each time it grows.

class RSMNameStore {
 public:
  // Stores `name` and returns its position. On failure (std::bad_alloc, or
  // std::length_error when the store would pass 4 GiB) it is unchanged.
  std::uint32_t add(std::string_view name);
  // The name at position `at`.
  std::string_view name(std::uint32_t at) const { return stored(at).view(); }
  RSMStoredName stored(std::uint32_t at) const {
    return RSMStoredName(pages_[at >> kPageBits] + (at & (kPageSize - 1)));
  }
  // The bytes that the name at `at` takes, its length included.
  std::size_t stored_size(std::uint32_t at) const;
  // The bytes up to the end of the last name; a name that does not fit the
  // rest of a page starts the next one.
  std::size_t size() const { return static_cast<std::size_t>(end_); }
  void swap(RSMNameStore& other) noexcept {
    blocks_.swap(other.blocks_);
    pages_.swap(other.pages_);
    std::swap(end_, other.end_);
  }

 private:
  static constexpr unsigned kPageBits = 16;
  static constexpr std::uint64_t kPageSize = std::uint64_t{1} << kPageBits;

  std::vector<std::unique_ptr<char[]>> blocks_;  // of one page, or several for a long name
  std::vector<char*> pages_;                     // the start of each page, in its block
  std::uint64_t end_ = 0;
};

class RSMServiceTable {
 public:
  // The three attributes that a placement sets; every other attribute of a
  // table entry is empty. Each distinct placement is kept once.
  struct Placement {
    std::string kernel;
    std::string family;
    std::string nodeClass;
    friend bool operator==(const Placement&, const Placement&) = default;
  };
  // A name by its position in the table's name store.
  struct Entry {
    std::uint32_t name_at;    // see name()
    std::uint32_t placement;  // index into the table's placements
  };

  // Collects the names that one read sets and merges them into the table
  // when it ends, however it ends (an exception included), so the table then
  // holds every name set until that moment. A name set again, in this read
  // or an earlier one, takes the latest placement. Lookups of the table see
  // the names of an update only after it has ended. One update at a time.
  class Update {
   public:
    // First drops the copies of names that earlier updates left behind once
    // they take as much room as the names in use.
    explicit Update(RSMServiceTable& table);
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;
    ~Update() { table_.merge_pending(); }

    // Merges the names into the table now. First `repeated` is handed each
    // name that this update set more than once, in name order, with the
    // numbers of the set() calls that gave it (from 0, in the order of
    // setting). What `repeated` throws, and std::bad_alloc when there is no
    // memory for the numbers, leave the merge to the destructor.
    void finish(const std::function<void(std::string_view name, const std::uint32_t* first,
                                         const std::uint32_t* last)>& repeated);

    // The handle of a placement for set(); the same texts give the same one.
    std::uint32_t placement(std::string_view kernel, std::string_view family,
                            std::string_view nodeClass);
    // Returns the table's copy of `name`, which stays valid until the next
    // update of the table starts. REQUIRES: `placement` came from
    // placement() of this table. Throws std::length_error when the table's
    // names would exceed 4 GiB.
    RSMStoredName set(std::string_view name, std::uint32_t placement);

   private:
    RSMServiceTable& table_;
  };

  RSMServiceTable() = default;
  RSMServiceTable(const RSMServiceTable&) = delete;
  RSMServiceTable& operator=(const RSMServiceTable&) = delete;

  // The entries in name order.
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + merged_; }
  std::size_t size() const { return merged_; }
  bool empty() const { return merged_ == 0; }
  std::string_view name(const Entry& entry) const { return names_.name(entry.name_at); }
  // The entry of `name`, or null.
  const Entry* find(std::string_view name) const;
  const Placement& placement(const Entry& entry) const { return *placements_[entry.placement]; }
  // All twelve attributes of `entry`.
  ServiceAttributes attributes(const Entry& entry) const;
  // The bytes that the name store spans, those of names no longer listed
  // included.
  std::size_t name_store_size() const { return names_.size(); }

 private:
  struct PlacementHash {
    std::size_t operator()(const Placement& placement) const;
  };

  // Sorts the entries behind merged_ into the sorted ones, the later of two
  // of one name winning. Its buffers are optional, so it cannot fail.
  void merge_pending() noexcept;
  // The two steps of merge_pending: the entries behind merged_ sorted by
  // name, equal names in the order they were set; then merged in.
  // sort_pending() gives `orders`, when not null, the set() number of each
  // pending entry as sorted, and then fails (false) rather than fall back to
  // a sort that cannot tell them.
  bool sort_pending(std::uint32_t* orders) noexcept;
  void merge_sorted_pending() noexcept;
  // Keeps the last entry of every run of equal names in [first, last),
  // which is sorted by name, and returns the end of what stays.
  std::vector<Entry>::iterator keep_last_of_each_name(std::vector<Entry>::iterator first,
                                                      std::vector<Entry>::iterator last) noexcept;
  // Copies the names in use to a store of their own when the unused ones
  // take as much room; without memory for it the store stays as it is.
  void drop_unused_names() noexcept;

  // Sorted up to merged_; behind it the pending names of an update, in the
  // order they were set.
  std::vector<Entry> entries_;
  std::size_t merged_ = 0;
  // Every name set. A name stays when its entry goes (set again, or dropped
  // for a later one) until drop_unused_names(); unused_name_bytes_ counts
  // those.
  RSMNameStore names_;
  std::size_t unused_name_bytes_ = 0;
  std::unordered_map<Placement, std::uint32_t, PlacementHash> placement_index_;
  std::vector<const Placement*> placements_;  // keys of placement_index_, by handle
};

}  // namespace QSK::Framework::Remoting
