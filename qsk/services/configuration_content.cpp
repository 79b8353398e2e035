#include "configuration_content.h"

#include <charconv>
#include <stdexcept>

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
  entries_.reserve(entries);
  values_.reserve(entries);
  growIndex(entries);
}

namespace {

constexpr std::uint64_t kIndexBits = 0xFFFFFFFFu;

std::uint64_t hashOf(std::string_view name) {
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
}
std::uint64_t tagOf(std::uint64_t hash) { return hash & ~kIndexBits; }

}  // namespace

void ConfigurationContent::growIndex(std::size_t entries) {
  std::size_t capacity = slots_.empty() ? 16 : slots_.size();
  while (capacity < 2 * entries) capacity *= 2;
  if (capacity == slots_.size()) return;
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    const std::uint64_t hash = entries_[index].hash;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = tagOf(hash) | (index + 1);
  }
}

std::size_t ConfigurationContent::slotFor(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if (tagOf(held) != tagOf(hash)) continue;
    const Entry& entry = entries_[(held & kIndexBits) - 1];
    if (entry.hash == hash && nameOf(entry) == name) return slot;
  }
}

std::size_t ConfigurationContent::findOrAdd(std::string_view name, std::int32_t type,
                                            bool& created) {
  // The index holds entry numbers in 32 bits: far beyond any file's entries.
  if (entries_.size() + 1 >= kIndexBits) throw std::length_error("too many entries");
  growIndex(entries_.size() + 1);
  const std::uint64_t hash = hashOf(name);
  const std::size_t slot = slotFor(name, hash);
  created = slots_[slot] == 0;
  if (!created) return static_cast<std::size_t>((slots_[slot] & kIndexBits) - 1);
  Entry& added = entries_.emplace_back();
  added.nameOffset = names_.size();
  added.nameLength = name.size();
  added.hash = hash;
  added.type = type;
  names_.append(name);
  slots_[slot] = tagOf(hash) | entries_.size();
  return entries_.size() - 1;
}

const ConfigurationContent::Entry* ConfigurationContent::find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const std::uint64_t held = slots_[slotFor(name, hashOf(name))];
  return held == 0 ? nullptr : &entries_[(held & kIndexBits) - 1];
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

void ConfigurationContent::forEachValue(const Entry& entry,
                                        const std::function<void(std::string_view)>& visit) const {
  for (std::size_t value = entry.firstValue; value != kNone; value = values_[value].next) {
    visit(valueAt(value));
  }
}

}  // namespace QSK::Services::detail
