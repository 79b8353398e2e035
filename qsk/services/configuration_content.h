// The entries of one loaded configuration: names in document order of their
// first leaf, found by a hash index, and their values kept as UTF-8
// (converted to UnicodeString only when looked up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "block_array.h"
#include "qsk/services/configuration.h"

namespace QSK::Services::detail {

// How a text reads as a decimal integer (surrounding blanks allowed).
enum class IntegerText { kValid, kNotInteger, kOutOfRange };
// An optional sign and decimal digits, surrounded by XML blanks (space, tab,
// line feed, carriage return); `value` is set only for kValid.
IntegerText parseInteger(std::string_view text, std::int64_t& value);

// Names and values live in text stores, entries in a block array and the
// index is an open-addressing table of entry numbers: a few
// allocations per configuration rather than a few per entry, and no store
// that doubles (with both copies alive while it moves) as a large file is
// loaded. Counts, entry numbers and positions in the value text are 32-bit:
// a load of more than four thousand million entries, of 4 GiB of value text
// (each value takes a byte more than its text) or of 4 GiB of names throws
// std::length_error, and so does an entry of more than kMaxEntryValues
// values.
//
// A content is filled by findOrAdd and addValue, then finishLoad releases
// what only filling needs; from then on it is read only and may be read from
// any number of threads. Filling is not thread-safe.
//
// Why two index designs: filling wants probes that rarely look at an entry
// and growth that hashes no name, hence 8-byte slots holding half the hash,
// at most half full (16 to 32 bytes an entry); a reader keeps the finished
// content alive while it builds its records, its peak, where 4-byte slots at
// two thirds full take 6 (bench/e2e product_reader on run-bench's 1M files
// peaked 10.5 MB lower for sdc, 264.6 -> 254.1 MB, and 10.7 for ncc, 308.0
// -> 297.3, than with the filling index kept). The finished index is made
// by the first lookup that needs it: readers look their entries up in the
// order of the names, which `near` finds without one, so a read of theirs
// makes none (product_reader 1M: 1.7% of ncc's CPU time went to making it,
// and 6 MB at the readers' peak).
// Why jumps instead of a link per value: the values of nearly every entry
// follow each other, so a NUL after each value and a jump kept only where an
// entry's next value is elsewhere replace a 4-byte start and a 4-byte link
// per value (8 MB for a million values).
// Why BlockArray instead of std::deque: the same blocks that never move, but
// found by a shift instead of a division by the 42 entries that fit its
// 512-byte blocks (product_reader ncc 1M: 854 ms of CPU time with a deque,
// 828 with BlockArray; sdc 562 and 554).
class ConfigurationContent {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Kept to 12 bytes: a file of short names has as many entries as leaves.
  // A name ends where the next entry's starts, or at the end of what its
  // block holds.
  struct Entry {
    std::uint32_t name = 0;             // block number and offset in the name store
    std::uint32_t valueCount : 27 = 0;  // at most kMaxEntryValues
    std::uint32_t listFlag : 1 = 0;     // a leaf said list="true"
    // Some value is not followed by the next one in the value text.
    std::uint32_t scattered : 1 = 0;
    std::uint32_t type : 3 = QSK::Framework::kConfigTypeString;
    std::uint32_t firstValue = 0;  // where its text starts in the value text

    bool isList() const { return listFlag || valueCount > 1; }
  };
  static_assert(QSK::Framework::kConfigTypeString < 8 && QSK::Framework::kConfigTypeInt64 < 8,
                "Entry::type holds the type codes in 3 bits");
  static_assert(sizeof(Entry) == 12, "an entry takes 12 bytes");
  // The most values one entry holds (a list of that many leaves takes at
  // least 512 MiB of file).
  static constexpr std::uint32_t kMaxEntryValues = (std::uint32_t{1} << 27) - 1;

  // Sizes the index for `entries` entries.
  void reserve(std::size_t entries);
  // Makes room for the values of a document of `bytes` bytes, which are
  // parts of it: the value store then never moves during the load.
  void reserveText(std::size_t bytes) { text_.reserve(bytes); }

  // The index of the entry `name`, made with `type` at the end of the order
  // when absent (`created` then true). REQUIRES: finishLoad not called yet
  // (std::logic_error otherwise).
  std::size_t findOrAdd(std::string_view name, std::int32_t type, bool& created) {
    return findOrAdd(name, 0, type, created);
  }
  // What findOrAdd of `name` needs to know (its hash), with the index slot
  // where its search starts fetched into the cache meanwhile. In a large
  // index that slot is a cache miss for nearly every new name; a caller with
  // work to do before it adds the name (the XML loader reads the next few
  // leaves) calls this first and findOrAdd(name, prepared, ...) after, and
  // the miss is waited for while that work is done. A `prepared` of 0 stands
  // for nothing prepared.
  std::uint64_t prepareFindOrAdd(std::string_view name) const;
  std::size_t findOrAdd(std::string_view name, std::uint64_t prepared, std::int32_t type,
                        bool& created);
  Entry& entry(std::size_t index) { return entries_[index]; }
  const Entry& entry(std::size_t index) const { return entries_[index]; }
  std::size_t entryCount() const { return entries_.size(); }
  // The name of entry `index`; entries are in document order of their
  // first leaf.
  std::string_view nameOf(std::size_t index) const {
    constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kNameOffsetBits) - 1;
    const std::uint32_t at = entries_[index].name;
    const NameBlock& block = nameBlocks_[at >> kNameOffsetBits];
    std::size_t end = block.used;
    if (index + 1 < entries_.size()) {
      const std::uint32_t next = entries_[index + 1].name;
      if (next >> kNameOffsetBits == at >> kNameOffsetBits) end = next & kOffsetMask;
    }
    const std::size_t begin = at & kOffsetMask;
    return std::string_view(block.text.get() + begin, end - begin);
  }
  // The index of the entry `name`, or kNone. `near` is the index that the
  // caller found last (kNone for none): it and the entry behind it (without
  // one, the first entry) are compared before the index is consulted, so
  // that lookups in the order of the entries cost no hashing.
  std::size_t find(std::string_view name, std::size_t near = kNone) const;

  // A value is written at the end of valueText() and then either added to an
  // entry with addValue (everything from `start` on is its text, which holds
  // no NUL byte: std::invalid_argument otherwise) or taken back with
  // discardValue. REQUIRES: finishLoad not called yet.
  std::string& valueText() { return text_; }
  void addValue(std::size_t entryIndex, std::size_t start) {
    endValue(start);
    addEndedValue(entryIndex, start);
  }
  void discardValue(std::size_t start) { text_.resize(start); }
  // addValue in two steps, for a caller that writes the next values before
  // it knows the entry of this one: endValue checks and ends the text from
  // `start` on, and addEndedValue adds the value ended at `start` to an
  // entry later. The values ended are added in the order of their text, each
  // of them (a value that fails to be added is taken back with discardValue
  // before any other is written).
  void endValue(std::size_t start);
  void addEndedValue(std::size_t entryIndex, std::size_t start);

  // Ends the load: the filling index and the bookkeeping of filling are
  // released. Lookups give the same answers before and after.
  void finishLoad();

  // The first value of `entry`; empty for an entry without values.
  std::string_view firstValue(const Entry& entry) const;
  // Calls `visit` with each value (a std::string_view) of `entry`, in
  // document order. REQUIRES: finishLoad called.
  template <typename Visit>
  void forEachValue(const Entry& entry, Visit&& visit) const {
    std::size_t at = entry.firstValue;
    for (std::uint32_t left = entry.valueCount; left > 0; --left) {
      const std::string_view value = valueAt(at);
      visit(value);
      at += value.size() + 1;
      if (entry.scattered) at = jumpFrom(at);
    }
  }

 private:
  static constexpr std::uint32_t kNoValue = static_cast<std::uint32_t>(-1);
  // A value of a scattered entry whose next value is elsewhere: where the
  // value after it would start, and where that next value does.
  struct Jump {
    std::uint32_t from;
    std::uint32_t to;
  };
  // Names go into blocks of this size, which never move once made; a name
  // that does not fit the rest of a block starts the next one, and a longer
  // name gets a block of its own. A name's position is its block number
  // above its offset in the block.
  static constexpr int kNameOffsetBits = 16;
  static constexpr std::size_t kNameBlock = std::size_t{1} << kNameOffsetBits;
  static constexpr std::size_t kMaxNameBlocks = std::size_t{1} << (32 - kNameOffsetBits);

  // The slot of the filling index holding `name`, or the empty slot where it
  // belongs.
  std::size_t loadSlotFor(std::string_view name, std::uint64_t hash) const;
  // Makes room for `entries` entries at a load of at most one half.
  void growIndex(std::size_t entries);
  // Makes the finished index of the entries. REQUIRES: finishLoad called.
  void makeIndex() const;
  // Finds where each entry's last value starts, which a jump to its next
  // value will leave from, and makes the content linked.
  void linkValues();
  // The value whose text starts at `at` in the value text.
  std::string_view valueAt(std::size_t at) const {
    return std::string_view(text_.data() + at);  // ends at its NUL
  }
  // Where the value of a scattered entry behind the one ending before `at`
  // starts.
  std::size_t jumpFrom(std::size_t at) const;
  // Makes sure that a name of `size` bytes fits the last name block.
  void makeNameRoom(std::size_t size);
  // The position of a copy of `name` in the name store. REQUIRES:
  // makeNameRoom(name.size()) just before.
  std::uint32_t storeName(std::string_view name);

  bool holds(std::size_t index, std::string_view name) const {
    return index < entries_.size() && nameOf(index) == name;
  }

  struct NameBlock {
    std::unique_ptr<char[]> text;
    std::uint32_t used = 0;  // how much of it names take
  };

  BlockArray<Entry, 10> entries_;
  // The entry that findOrAdd returned last: consecutive leaves of one list
  // find it without hashing.
  std::size_t lastAdded_ = kNone;
  bool finished_ = false;
  int slotBits_ = 0;  // the filling index has 1 << slotBits_ slots
  // The finished index, made once by the first lookup that needs it
  // (lookups may come from several threads).
  mutable std::once_flag indexMade_;
  mutable int indexBits_ = 0;  // of each of its slots
  // While filling, each slot holds the upper half of the entry's hash, then
  // its index + 1 (0 marks an empty slot), so that probing rarely has to
  // look at an entry. The slot an entry belongs in is given by the top bits
  // of that half, so that growing the index needs no entry at all.
  std::vector<std::uint64_t> loadSlots_;
  // Once finished, a table of half the slot size and about two thirds full
  // (any count of slots, homes found by multiplying): index + 1 in the low
  // indexBits_ bits, below bits of the hash's upper half.
  mutable std::vector<std::uint32_t> slots_;
  // Values follow each other in the value text, each ended by a NUL byte.
  // An entry's values are its first and those behind it, except that the
  // value behind one of a scattered entry's may be another entry's: jumps_
  // then says where its next one is (sorted by `from` once finished). The
  // first value to make an entry scattered makes the content linked: each
  // entry then keeps where its last value starts while filling (made up to
  // the entry count when a value is added).
  bool linked_ = false;
  std::size_t lastValueOwner_ = kNone;  // the entry of the last value added
  std::vector<Jump> jumps_;
  BlockArray<std::uint32_t, 12> lastValues_;
  std::vector<NameBlock> nameBlocks_;
  std::size_t nameRoom_ = 0;  // the unused end of the last name block
  std::string text_;
};

}  // namespace QSK::Services::detail
