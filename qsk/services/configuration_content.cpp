#include "configuration_content.h"

#include <charconv>

#include "xml_text.h"

namespace QSK::Services::detail {

IntegerText parseInteger(std::string_view text, std::int64_t& value) {
  while (!text.empty() && isXmlBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlBlank(text.back())) text.remove_suffix(1);
  // from_chars takes "-" but not "+"; a "+" must still be followed by a digit.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return IntegerText::kNotInteger;
  std::int64_t parsed = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (end != text.data() + text.size()) return IntegerText::kNotInteger;
  if (status == std::errc::result_out_of_range) return IntegerText::kOutOfRange;
  if (status != std::errc()) return IntegerText::kNotInteger;
  value = parsed;
  return IntegerText::kValid;
}

void ConfigurationContent::reserve(std::size_t entries) {
  index_.reserve(entries);
  entries_.reserve(entries);
  values_.reserve(entries);
}

std::size_t ConfigurationContent::findOrAdd(std::string_view name, std::int32_t type,
                                            bool& created) {
  const auto found = index_.find(name);
  created = found == index_.end();
  if (!created) return found->second;
  const auto inserted = index_.emplace(std::string(name), entries_.size()).first;
  Entry& added = entries_.emplace_back();
  added.name = inserted->first;
  added.type = type;
  return inserted->second;
}

const ConfigurationContent::Entry* ConfigurationContent::find(std::string_view name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &entries_[found->second];
}

void ConfigurationContent::addValue(std::size_t entryIndex, std::size_t start) {
  const std::size_t value = values_.size();
  values_.push_back(Value{start, kNone});
  Entry& owner = entries_[entryIndex];
  if (owner.lastValue == kNone) {
    owner.firstValue = value;
  } else {
    values_[owner.lastValue].next = value;
  }
  owner.lastValue = value;
  ++owner.valueCount;
}

std::string_view ConfigurationContent::valueAt(std::size_t index) const {
  const std::size_t begin = values_[index].offset;
  const std::size_t end = index + 1 < values_.size() ? values_[index + 1].offset : text_.size();
  return std::string_view(text_).substr(begin, end - begin);
}

std::string_view ConfigurationContent::firstValue(const Entry& entry) const {
  return entry.firstValue == kNone ? std::string_view() : valueAt(entry.firstValue);
}

void ConfigurationContent::forEachValue(
    const Entry& entry, const std::function<void(std::string_view)>& visit) const {
  for (std::size_t value = entry.firstValue; value != kNone; value = values_[value].next) {
    visit(valueAt(value));
  }
}

}  // namespace QSK::Services::detail
