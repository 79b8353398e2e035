#include "configuration_content.h"

#include <algorithm>
#include <bit>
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
// The slot that a hash belongs in, in an index of 1 << `bits` slots.
std::size_t homeOf(std::uint64_t hash, int bits) {
  return static_cast<std::size_t>(hash >> (64 - bits));
}
// The slot of a finished index of `count` slots (at most 1 << 32) that the
// upper half of a hash belongs in.
std::size_t compactHomeOf(std::uint64_t upper, std::size_t count) {
  return static_cast<std::size_t>((upper * count) >> 32);
}
// What a finished index keeps of the upper half of a hash beside an entry
// number of `indexBits` bits: its low bits, which hardly decide the home.
std::uint64_t tagMaskOf(int indexBits) { return (std::uint64_t{1} << (32 - indexBits)) - 1; }

}  // namespace

void ConfigurationContent::growIndex(std::size_t entries) {
  int bits = loadSlots_.empty() ? 4 : slotBits_;
  // At most 32: the home slot comes from the tag's 32 bits.
  while ((std::size_t{1} << bits) < 2 * entries && bits < 32) ++bits;
  if (!loadSlots_.empty() && bits == slotBits_) return;
  std::vector<std::uint64_t> grown(std::size_t{1} << bits, 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint64_t held : loadSlots_) {
    if (held == 0) continue;
    std::size_t slot = homeOf(held, bits);
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = held;
  }
  loadSlots_ = std::move(grown);
  slotBits_ = bits;
}

std::size_t ConfigurationContent::loadSlotFor(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = loadSlots_.size() - 1;
  for (std::size_t slot = homeOf(hash, slotBits_);; slot = (slot + 1) & mask) {
    const std::uint64_t held = loadSlots_[slot];
    if (held == 0) return slot;
    if (tagOf(held) != tagOf(hash)) continue;
    if (nameOf((held & kIndexBits) - 1) == name) return slot;
  }
}

void ConfigurationContent::makeNameRoom(std::size_t size) {
  // Starting a block while room is left keeps every offset below the block
  // size, also that of an empty name.
  if (size < nameRoom_) return;
  if (nameBlocks_.size() == kMaxNameBlocks) throw std::length_error("too much entry name text");
  const std::size_t blockSize = std::max(kNameBlock, size);
  nameBlocks_.push_back(NameBlock{std::make_unique_for_overwrite<char[]>(blockSize)});
  nameRoom_ = blockSize;
}

std::uint32_t ConfigurationContent::storeName(std::string_view name) {
  const std::size_t block = nameBlocks_.size() - 1;
  NameBlock& last = nameBlocks_.back();
  const std::uint32_t offset = last.used;
  if (!name.empty()) std::memcpy(last.text.get() + offset, name.data(), name.size());
  last.used += static_cast<std::uint32_t>(name.size());
  nameRoom_ -= name.size();
  return static_cast<std::uint32_t>(block << kNameOffsetBits) | offset;
}

std::uint64_t ConfigurationContent::prepareFindOrAdd(std::string_view name) const {
  if (loadSlots_.empty()) return 0;
  const std::uint64_t hash = hashOf(name);
  __builtin_prefetch(&loadSlots_[homeOf(hash, slotBits_)]);
  return hash;
}

std::size_t ConfigurationContent::findOrAdd(std::string_view name, std::uint64_t prepared,
                                            std::int32_t type, bool& created) {
  if (finished_) throw std::logic_error("entry added after the load finished");
  if (holds(lastAdded_, name)) {
    created = false;
    return lastAdded_;
  }
  // The index holds entry numbers in 32 bits: far beyond any file's entries.
  if (entries_.size() + 1 >= kIndexBits) throw std::length_error("too many entries");
  if (name.size() > kIndexBits) throw std::length_error("entry name too long");
  growIndex(entries_.size() + 1);
  // Nothing prepared, or prepared while the index was still empty.
  const std::uint64_t hash = prepared != 0 ? prepared : hashOf(name);
  const std::size_t slot = loadSlotFor(name, hash);
  created = loadSlots_[slot] == 0;
  if (!created) {
    lastAdded_ = static_cast<std::size_t>((loadSlots_[slot] & kIndexBits) - 1);
    return lastAdded_;
  }
  makeNameRoom(name.size());
  Entry& added = entries_.emplace_back();
  added.name = storeName(name);
  added.type = static_cast<std::uint32_t>(type) & 0x7u;
  loadSlots_[slot] = tagOf(hash) | entries_.size();
  lastAdded_ = entries_.size() - 1;
  return lastAdded_;
}

std::size_t ConfigurationContent::find(std::string_view name, std::size_t near) const {
  if (near != kNone) {
    if (holds(near, name)) return near;
    if (holds(near + 1, name)) return near + 1;
  } else if (holds(0, name)) {
    return 0;  // the first of lookups in the order of the entries
  }
  if (!loadSlots_.empty()) {
    const std::uint64_t held = loadSlots_[loadSlotFor(name, hashOf(name))];
    return held == 0 ? kNone : static_cast<std::size_t>((held & kIndexBits) - 1);
  }
  if (!finished_ || entries_.empty()) return kNone;
  std::call_once(indexMade_, [this] { makeIndex(); });
  const std::uint64_t upper = hashOf(name) >> 32;
  const std::uint64_t tag = upper & tagMaskOf(indexBits_);
  const std::uint64_t indexMask = (std::uint64_t{1} << indexBits_) - 1;
  for (std::size_t slot = compactHomeOf(upper, slots_.size());;) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return kNone;
    if (held >> indexBits_ == tag) {
      const auto index = static_cast<std::size_t>((held & indexMask) - 1);
      if (nameOf(index) == name) return index;
    }
    if (++slot == slots_.size()) slot = 0;
  }
}

void ConfigurationContent::endValue(std::size_t start) {
  // With its NUL, the value must end within 32-bit positions.
  if (text_.size() >= UINT32_MAX) throw std::length_error("too much value text");
  // A search, not a copy: nothing is terminated here.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  if (std::memchr(text_.data() + start, '\0', text_.size() - start) != nullptr) {
    throw std::invalid_argument("a value holds a NUL byte");
  }
  text_.push_back('\0');
}

void ConfigurationContent::addEndedValue(std::size_t entryIndex, std::size_t start) {
  Entry& owner = entries_[entryIndex];
  if (owner.valueCount == kMaxEntryValues) throw std::length_error("too many values of one entry");
  const bool jumps = owner.valueCount > 0 && lastValueOwner_ != entryIndex;
  if (jumps && !linked_) linkValues();
  // What can throw comes first and is idempotent, so that a failed value
  // leaves the content as it was.
  if (linked_ && lastValues_.size() < entries_.size()) {
    lastValues_.resize(entries_.size(), kNoValue);
  }
  if (jumps && jumps_.size() == jumps_.capacity()) jumps_.reserve(2 * jumps_.size() + 16);
  if (jumps) {
    const std::size_t last = lastValues_[entryIndex];
    jumps_.push_back(Jump{static_cast<std::uint32_t>(last + valueAt(last).size() + 1),
                          static_cast<std::uint32_t>(start)});
    owner.scattered = 1;
  }
  if (linked_) lastValues_[entryIndex] = static_cast<std::uint32_t>(start);
  if (owner.valueCount == 0) owner.firstValue = static_cast<std::uint32_t>(start);
  lastValueOwner_ = entryIndex;
  ++owner.valueCount;
}

void ConfigurationContent::linkValues() {
  lastValues_.resize(entries_.size());
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    // Before the first jump every entry's values follow each other.
    const Entry& entry = entries_[index];
    std::size_t last = entry.firstValue;
    for (std::uint32_t left = entry.valueCount; left > 1; --left) {
      last += valueAt(last).size() + 1;
    }
    lastValues_[index] = entry.valueCount == 0 ? kNoValue : static_cast<std::uint32_t>(last);
  }
  linked_ = true;
}

std::size_t ConfigurationContent::jumpFrom(std::size_t at) const {
  const auto jump = std::lower_bound(jumps_.begin(), jumps_.end(), at,
                                     [](const Jump& j, std::size_t from) { return j.from < from; });
  return jump != jumps_.end() && jump->from == at ? jump->to : at;
}

void ConfigurationContent::finishLoad() {
  if (finished_) return;
  std::vector<std::uint64_t>().swap(loadSlots_);
  lastValues_.release();
  std::sort(jumps_.begin(), jumps_.end(),
            [](const Jump& a, const Jump& b) { return a.from < b.from; });
  finished_ = true;
}

void ConfigurationContent::makeIndex() const {
  // A third of the slots left empty keeps probes short at six bytes an
  // entry; the filling index needs 16 to 32.
  const std::size_t count =
      std::min(entries_.size() + entries_.size() / 2 + 1, std::size_t{1} << 32);
  std::vector<std::uint32_t> compact(count, 0);
  const int indexBits = static_cast<int>(std::bit_width(entries_.size()));
  const std::uint64_t tagMask = tagMaskOf(indexBits);
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    const std::uint64_t upper = hashOf(nameOf(index)) >> 32;
    std::size_t slot = compactHomeOf(upper, count);
    while (compact[slot] != 0) {
      if (++slot == count) slot = 0;
    }
    compact[slot] = static_cast<std::uint32_t>((upper & tagMask) << indexBits | (index + 1));
  }
  slots_ = std::move(compact);
  indexBits_ = indexBits;
}

std::string_view ConfigurationContent::firstValue(const Entry& entry) const {
  return entry.valueCount == 0 ? std::string_view() : valueAt(entry.firstValue);
}

}  // namespace QSK::Services::detail
