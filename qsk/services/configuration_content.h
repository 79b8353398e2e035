// The entries of one loaded configuration: names in document order of their
// first leaf, found by a hash index, and their values kept as UTF-8 in one
// text store (converted to UnicodeString only when looked up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qsk/services/configuration.h"

namespace QSK::Services::detail {

// How a text reads as a decimal integer (surrounding blanks allowed).
enum class IntegerText { kValid, kNotInteger, kOutOfRange };
// An optional sign and decimal digits, surrounded by XML blanks (space, tab,
// line feed, carriage return); `value` is set only for kValid.
IntegerText parseInteger(std::string_view text, std::int64_t& value);

// Not thread-safe; moved, never copied (entries refer into the index).
class ConfigurationContent {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Entry {
    std::string_view name;  // the key held by the index
    std::int32_t type = QSK::Framework::kConfigTypeString;
    bool listFlag = false;  // a leaf said list="true"
    std::size_t valueCount = 0;
    std::size_t firstValue = kNone;
    std::size_t lastValue = kNone;

    bool isList() const { return listFlag || valueCount > 1; }
  };

  ConfigurationContent() = default;
  ConfigurationContent(ConfigurationContent&&) = default;
  ConfigurationContent& operator=(ConfigurationContent&&) = default;
  ConfigurationContent(const ConfigurationContent&) = delete;
  ConfigurationContent& operator=(const ConfigurationContent&) = delete;

  void reserve(std::size_t entries);

  // The index of the entry `name`, made with `type` at the end of the order
  // when absent (`created` then true).
  std::size_t findOrAdd(std::string_view name, std::int32_t type, bool& created);
  Entry& entry(std::size_t index) { return entries_[index]; }
  // The entry `name`, or null.
  const Entry* find(std::string_view name) const;
  const std::vector<Entry>& entries() const { return entries_; }

  // A value is written at the end of valueText() and then either added to an
  // entry with addValue (everything from `start` on is its text) or taken
  // back with discardValue.
  std::string& valueText() { return text_; }
  void addValue(std::size_t entryIndex, std::size_t start);
  void discardValue(std::size_t start) { text_.resize(start); }

  // The first value of `entry`; empty for an entry without values.
  std::string_view firstValue(const Entry& entry) const;
  // Calls `visit` with each value of `entry`, in document order.
  void forEachValue(const Entry& entry,
                    const std::function<void(std::string_view)>& visit) const;

 private:
  struct Value {
    std::size_t offset;  // into text_; the value ends where the next one starts
    std::size_t next;    // the entry's next value, or kNone
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };

  std::string_view valueAt(std::size_t index) const;

  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
  std::vector<Entry> entries_;
  std::vector<Value> values_;
  std::string text_;
};

}  // namespace QSK::Services::detail
