#include "configuration_content.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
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

void ConfigurationContent::reserve(std::size_t entries) { growIndex(entries); }

namespace {

constexpr std::uint64_t kIndexBits = 0xFFFFFFFFu;

std::uint64_t hashOf(std::string_view name) {
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
}
std::uint64_t tagOf(std::uint64_t hash) { return hash & ~kIndexBits; }
// The slot that a tag belongs in, in an index of 1 << `bits` slots.
std::size_t homeOf(std::uint64_t tag, int bits) {
  return static_cast<std::size_t>(tag >> (64 - bits));
}

}  // namespace

void ConfigurationContent::growIndex(std::size_t entries) {
  int bits = slots_.empty() ? 4 : slotBits_;
  // At most 32: the home slot comes from the tag's 32 bits.
  while ((std::size_t{1} << bits) < 2 * entries && bits < 32) ++bits;
  if (!slots_.empty() && bits == slotBits_) return;
  std::vector<std::uint64_t> grown(std::size_t{1} << bits, 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint64_t held : slots_) {
    if (held == 0) continue;
    std::size_t slot = homeOf(held, bits);
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = held;
  }
  slots_ = std::move(grown);
  slotBits_ = bits;
}

std::size_t ConfigurationContent::slotFor(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = homeOf(hash, slotBits_);; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if (tagOf(held) != tagOf(hash)) continue;
    if (nameOf(entries_[(held & kIndexBits) - 1]) == name) return slot;
  }
}

const char* ConfigurationContent::storeName(std::string_view name) {
  if (name.size() > nameRoom_) {
    const std::size_t size = std::max(kNameBlock, name.size());
    nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    nameFree_ = nameBlocks_.back().get();
    nameRoom_ = size;
  }
  char* stored = nameFree_;
  if (!name.empty()) std::memcpy(stored, name.data(), name.size());
  nameFree_ += name.size();
  nameRoom_ -= name.size();
  return stored;
}

std::size_t ConfigurationContent::findOrAdd(std::string_view name, std::int32_t type,
                                            bool& created) {
  if (holds(lastAdded_, name)) {
    created = false;
    return lastAdded_;
  }
  // The index holds entry numbers in 32 bits: far beyond any file's entries.
  if (entries_.size() + 1 >= kIndexBits) throw std::length_error("too many entries");
  if (name.size() > kIndexBits) throw std::length_error("entry name too long");
  growIndex(entries_.size() + 1);
  const std::uint64_t hash = hashOf(name);
  const std::size_t slot = slotFor(name, hash);
  created = slots_[slot] == 0;
  if (!created) {
    lastAdded_ = static_cast<std::size_t>((slots_[slot] & kIndexBits) - 1);
    return lastAdded_;
  }
  Entry& added = entries_.emplace_back();
  added.name = storeName(name);
  added.nameLength = static_cast<std::uint32_t>(name.size());
  added.type = static_cast<std::uint32_t>(type) & 0xFu;
  slots_[slot] = tagOf(hash) | entries_.size();
  lastAdded_ = entries_.size() - 1;
  return lastAdded_;
}

std::size_t ConfigurationContent::find(std::string_view name, std::size_t near) const {
  if (near != kNone) {
    if (holds(near, name)) return near;
    if (holds(near + 1, name)) return near + 1;
  }
  if (slots_.empty()) return kNone;
  const std::uint64_t held = slots_[slotFor(name, hashOf(name))];
  return held == 0 ? kNone : static_cast<std::size_t>((held & kIndexBits) - 1);
}

void ConfigurationContent::addValue(std::size_t entryIndex, std::size_t start) {
  if (valueStarts_.size() >= kNoValue) throw std::length_error("too many values");
  if (text_.size() > UINT32_MAX) throw std::length_error("too much value text");
  Entry& owner = entries_[entryIndex];
  if (owner.valueCount == kMaxEntryValues) throw std::length_error("too many values of one entry");
  const auto value = static_cast<std::uint32_t>(valueStarts_.size());
  valueStarts_.push_back(static_cast<std::uint32_t>(start));
  nextValues_.push_back(kNoValue);
  if (owner.lastValue == kNoValue) {
    owner.firstValue = value;
  } else {
    nextValues_[owner.lastValue] = value;
  }
  owner.lastValue = value;
  ++owner.valueCount;
}

std::string_view ConfigurationContent::valueAt(std::size_t index) const {
  const std::size_t begin = valueStarts_[index];
  const std::size_t end = index + 1 < valueStarts_.size() ? valueStarts_[index + 1] : text_.size();
  return std::string_view(text_).substr(begin, end - begin);
}

std::string_view ConfigurationContent::firstValue(const Entry& entry) const {
  return entry.firstValue == kNoValue ? std::string_view() : valueAt(entry.firstValue);
}

}  // namespace QSK::Services::detail
