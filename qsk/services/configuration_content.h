// The entries of one loaded configuration: names in document order of their
// first leaf, found by a hash index, and their values kept as UTF-8
// (converted to UnicodeString only when looked up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Names and values live in two text stores, entries in one array and the
// index is an open-addressing table of entry numbers: a few allocations per
// configuration rather than a few per entry. Not thread-safe.
class ConfigurationContent {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Entry {
    std::size_t nameOffset = 0;  // into the name store
    std::size_t nameLength = 0;
    std::uint64_t hash = 0;
    std::size_t valueCount = 0;
    std::size_t firstValue = kNone;
    std::size_t lastValue = kNone;
    std::int32_t type = QSK::Framework::kConfigTypeString;
    bool listFlag = false;  // a leaf said list="true"

    bool isList() const { return listFlag || valueCount > 1; }
  };

  void reserve(std::size_t entries);

  // The index of the entry `name`, made with `type` at the end of the order
  // when absent (`created` then true).
  std::size_t findOrAdd(std::string_view name, std::int32_t type, bool& created);
  Entry& entry(std::size_t index) { return entries_[index]; }
  // The entry `name`, or null.
  const Entry* find(std::string_view name) const;
  // All entries, in document order of their first leaf.
  const std::vector<Entry>& entries() const { return entries_; }
  std::string_view nameOf(const Entry& entry) const {
    return std::string_view(names_).substr(entry.nameOffset, entry.nameLength);
  }

  // A value is written at the end of valueText() and then either added to an
  // entry with addValue (everything from `start` on is its text) or taken
  // back with discardValue.
  std::string& valueText() { return text_; }
  void addValue(std::size_t entryIndex, std::size_t start);
  void discardValue(std::size_t start) { text_.resize(start); }

  // The first value of `entry`; empty for an entry without values.
  std::string_view firstValue(const Entry& entry) const;
  // Calls `visit` with each value of `entry`, in document order.
  void forEachValue(const Entry& entry, const std::function<void(std::string_view)>& visit) const;

 private:
  struct Value {
    std::size_t offset;  // into text_; the value ends where the next one starts
    std::size_t next;    // the entry's next value, or kNone
  };

  // The slot holding `name`, or the empty slot where it belongs.
  std::size_t slotFor(std::string_view name, std::uint64_t hash) const;
  // Makes room for `entries` entries at a load of at most one half.
  void growIndex(std::size_t entries);
  std::string_view valueAt(std::size_t index) const;

  std::vector<Entry> entries_;
  // Each slot: the upper half of the entry's hash, then its index + 1 (0
  // marks an empty slot), so that probing rarely has to look at an entry.
  std::vector<std::uint64_t> slots_;
  std::vector<Value> values_;
  std::string names_;
  std::string text_;
};

}  // namespace QSK::Services::detail
