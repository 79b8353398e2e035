// The entries of one loaded configuration: names in document order of their
// first leaf, found by a hash index, and their values kept as UTF-8
// (converted to UnicodeString only when looked up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qsk/services/configuration.h"

namespace QSK::Services::detail {

// How a text reads as a decimal integer (surrounding blanks allowed).
enum class IntegerText { kValid, kNotInteger, kOutOfRange };
// An optional sign and decimal digits, surrounded by XML blanks (space, tab,
// line feed, carriage return); `value` is set only for kValid.
IntegerText parseInteger(std::string_view text, std::int64_t& value);

// Names and values live in text stores, entries and values in block arrays
// and the index is an open-addressing table of entry numbers: a few
// allocations per configuration rather than a few per entry, and no store
// that doubles (with both copies alive while it moves) as a large file is
// loaded. Counts, entry and value numbers and positions in the value text
// are 32-bit: a load of more than four thousand million entries or values,
// or of 4 GiB of value text, throws std::length_error, and so does an entry
// of more than kMaxEntryValues values. Not thread-safe.
class ConfigurationContent {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Kept to 24 bytes: a file of short names has as many entries as leaves.
  struct Entry {
    const char* name = nullptr;  // in the name store, not terminated
    std::uint32_t nameLength = 0;
    std::uint32_t valueCount : 27 = 0;  // at most kMaxEntryValues
    std::uint32_t listFlag : 1 = 0;     // a leaf said list="true"
    std::uint32_t type : 4 = QSK::Framework::kConfigTypeString;
    std::uint32_t firstValue = kNoValue;
    std::uint32_t lastValue = kNoValue;

    bool isList() const { return listFlag || valueCount > 1; }
  };
  static_assert(QSK::Framework::kConfigTypeString < 16 && QSK::Framework::kConfigTypeInt64 < 16,
                "Entry::type holds the type codes in 4 bits");
  // The most values one entry holds (a list of that many leaves takes at
  // least 512 MiB of file).
  static constexpr std::uint32_t kMaxEntryValues = (std::uint32_t{1} << 27) - 1;

  // Sizes the index for `entries` entries.
  void reserve(std::size_t entries);
  // Makes room for the values of a document of `bytes` bytes, which are
  // parts of it: the value store then never moves during the load.
  void reserveText(std::size_t bytes) { text_.reserve(bytes); }

  // The index of the entry `name`, made with `type` at the end of the order
  // when absent (`created` then true).
  std::size_t findOrAdd(std::string_view name, std::int32_t type, bool& created);
  Entry& entry(std::size_t index) { return entries_[index]; }
  const Entry& entry(std::size_t index) const { return entries_[index]; }
  // The index of the entry `name`, or kNone. `near` is the index that the
  // caller found last (kNone for none): it and the entry behind it are
  // compared before the index is consulted, so that lookups in the order of
  // entries() cost no hashing.
  std::size_t find(std::string_view name, std::size_t near = kNone) const;
  // All entries, in document order of their first leaf.
  const std::deque<Entry>& entries() const { return entries_; }
  static std::string_view nameOf(const Entry& entry) {
    return std::string_view(entry.name, entry.nameLength);
  }

  // A value is written at the end of valueText() and then either added to an
  // entry with addValue (everything from `start` on is its text) or taken
  // back with discardValue.
  std::string& valueText() { return text_; }
  void addValue(std::size_t entryIndex, std::size_t start);
  void discardValue(std::size_t start) { text_.resize(start); }

  // The first value of `entry`; empty for an entry without values.
  std::string_view firstValue(const Entry& entry) const;
  // Calls `visit` with each value (a std::string_view) of `entry`, in
  // document order.
  template <typename Visit>
  void forEachValue(const Entry& entry, Visit&& visit) const {
    for (std::uint32_t value = entry.firstValue; value != kNoValue; value = nextValues_[value]) {
      visit(valueAt(value));
    }
  }

 private:
  static constexpr std::uint32_t kNoValue = static_cast<std::uint32_t>(-1);
  // Names go into blocks of this size, which never move once made; a longer
  // name gets a block of its own.
  static constexpr std::size_t kNameBlock = std::size_t{64} * 1024;

  // The slot holding `name`, or the empty slot where it belongs.
  std::size_t slotFor(std::string_view name, std::uint64_t hash) const;
  // Makes room for `entries` entries at a load of at most one half.
  void growIndex(std::size_t entries);
  std::string_view valueAt(std::size_t index) const;
  // A copy of `name` in the name store.
  const char* storeName(std::string_view name);

  bool holds(std::size_t index, std::string_view name) const {
    return index < entries_.size() && nameOf(entries_[index]) == name;
  }

  std::deque<Entry> entries_;
  // The entry that findOrAdd returned last: consecutive leaves of one list
  // find it without hashing.
  std::size_t lastAdded_ = kNone;
  // Each slot: the upper half of the entry's hash, then its index + 1 (0
  // marks an empty slot), so that probing rarely has to look at an entry.
  // The slot an entry belongs in is given by the top bits of that half, so
  // that growing the index needs no entry at all.
  std::vector<std::uint64_t> slots_;
  int slotBits_ = 0;  // slots_.size() is 1 << slotBits_
  // By value number: where its text starts in text_ (it ends where the next
  // value's starts), and the next value of its entry (or kNoValue).
  std::deque<std::uint32_t> valueStarts_;
  std::deque<std::uint32_t> nextValues_;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  char* nameFree_ = nullptr;  // the unused end of the last name block
  std::size_t nameRoom_ = 0;
  std::string text_;
};

}  // namespace QSK::Services::detail
