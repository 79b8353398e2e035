#include "qsk/string_utility.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstring>
#include <new>

#include "qsk/utf8.h"

namespace QSK::StringUtility {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Names and values are nearly always ASCII, whose UTF-8 and UTF-16 forms
// convert by a plain narrowing or widening copy, several times faster than
// ICU's converters. The copies below go four units to a 64-bit word; the
// lane shuffles read the same on either byte order.
constexpr std::uint64_t kHighBitsOf16 = 0xFF80FF80FF80FF80u;

// Copies `length` units while they are ASCII; false at the first word or
// unit that is not (`to` then holds part of the text).
bool narrowAscii(const UChar* from, std::size_t length, char* to) {
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t lanes;
    std::memcpy(&lanes, from + i, sizeof lanes);
    if ((lanes & kHighBitsOf16) != 0) return false;
    const auto packed =
        static_cast<std::uint32_t>((lanes & 0xFF) | ((lanes >> 8) & 0xFF00) |
                                   ((lanes >> 16) & 0xFF0000) | ((lanes >> 24) & 0xFF000000));
    std::memcpy(to + i, &packed, sizeof packed);
  }
  for (; i < length; ++i) {
    if (from[i] >= 0x80) return false;
    to[i] = static_cast<char>(from[i]);
  }
  return true;
}

// The reverse of narrowAscii.
bool widenAscii(const char* from, std::size_t length, UChar* to) {
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint32_t packed;
    std::memcpy(&packed, from + i, sizeof packed);
    if ((packed & 0x80808080u) != 0) return false;
    const std::uint64_t wide = packed;
    const std::uint64_t lanes = (wide & 0xFF) | ((wide & 0xFF00) << 8) | ((wide & 0xFF0000) << 16) |
                                ((wide & 0xFF000000) << 24);
    std::memcpy(to + i, &lanes, sizeof lanes);
  }
  for (; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(from[i]);
    if (byte >= 0x80) return false;
    to[i] = byte;
  }
  return true;
}

// The unpaired surrogates that stand for the bytes 0x80 to 0xFF that are
// not UTF-8: U+DC80 to U+DCFF.
constexpr UChar kByteSurrogateBase = 0xDC00;

// UTF-8 with each byte that is not part of a well-formed sequence as its
// surrogate, into `to`, which holds text.size() units (UTF-16 never takes
// more units than UTF-8 takes bytes). Returns the number of units written.
std::size_t decodeUtf8(std::string_view text, UChar* to) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = QSK::Utf8::wellFormedLength(text, i, code);
    if (length == 0) {
      to[written++] = static_cast<UChar>(kByteSurrogateBase + static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (code < 0x10000) {
      to[written++] = static_cast<UChar>(code);
    } else {
      to[written++] = U16_LEAD(code);
      to[written++] = U16_TRAIL(code);
    }
    i += length;
  }
  return written;
}

// Writes the UTF-8 of `code` at `to`; returns the number of bytes.
std::size_t putUtf8(UChar32 code, char* to) {
  std::size_t length = 0;
  U8_APPEND_UNSAFE(to, length, code);
  return length;
}

// `text` resized to `size` bytes. A string that has to grow is made anew at
// exactly that size: growing in place rounds the capacity up to twice the old
// one, and records keep their texts as long as they live (a million texts of
// 16 to 30 bytes: 30 MiB more).
void resizeExactly(std::string& text, std::size_t size) {
  if (size <= text.capacity()) {
    text.resize(size);
  } else {
    text = std::string(size, '\0');
  }
}

// The reverse of decodeUtf8, into `to`, or with `to` null only counted.
// Returns the number of bytes (written).
std::size_t encodeUtf8(const UChar* units, std::size_t length, char* to) {
  char counted[4];  // where a count-only run writes each character
  std::size_t written = 0;
  const auto at = [&] { return to != nullptr ? to + written : counted; };
  for (std::size_t i = 0; i < length; ++i) {
    const UChar unit = units[i];
    if (unit < 0x80) {
      *at() = static_cast<char>(unit);
      ++written;
    } else if (U16_IS_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(units[i + 1])) {
      written += putUtf8(U16_GET_SUPPLEMENTARY(unit, units[i + 1]), at());
      ++i;
    } else if (unit >= kByteSurrogateBase + 0x80 && unit <= kByteSurrogateBase + 0xFF) {
      *at() = static_cast<char>(unit - kByteSurrogateBase);
      ++written;
    } else {
      written += putUtf8(U16_IS_SURROGATE(unit) ? 0xFFFD : unit, at());
    }
  }
  return written;
}

template <typename Unsigned>
std::string toHexDigits(Unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buffer[2 * sizeof(Unsigned)];
  char* end = buffer + sizeof buffer;
  char* begin = end;
  do {
    *--begin = kDigits[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  return std::string(begin, end);
}

}  // namespace

void BaseStringUtility::utf8FromUString(const icu::UnicodeString& text, std::string& out) const {
  const std::size_t length = static_cast<std::size_t>(text.length());
  const UChar* units = text.getBuffer();
  if (units == nullptr) {  // a bogus string
    out.clear();
    return;
  }
  resizeExactly(out, length);
  if (narrowAscii(units, length, out.data())) return;
  resizeExactly(out, encodeUtf8(units, length, nullptr));
  encodeUtf8(units, length, out.data());
}

std::string BaseStringUtility::stringFromUString(const icu::UnicodeString& text, bool utf8) const {
  std::string out;
  if (utf8) {
    utf8FromUString(text, out);
    return out;
  }
  out.reserve(static_cast<std::size_t>(text.length()));
  for (std::int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

icu::UnicodeString BaseStringUtility::ustringFromString(std::string_view text) const {
  const auto length = static_cast<std::int32_t>(text.size());
  icu::UnicodeString out;
  // Decoded in place; ASCII is merely widened. Short texts stay in the
  // string's own buffer.
  UChar* units = out.getBuffer(length);
  if (units == nullptr) throw std::bad_alloc();
  const std::size_t written =
      widenAscii(text.data(), text.size(), units) ? text.size() : decodeUtf8(text, units);
  out.releaseBuffer(static_cast<std::int32_t>(written));
  return out;
}

void BaseStringUtility::strip(std::string& text) const {
  std::size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && isBlank(text[begin])) ++begin;
  text.erase(end);
  text.erase(0, begin);
}

QSKSequence<std::string> BaseStringUtility::split(std::string_view text, std::string_view delimiter,
                                                  std::int32_t limit, bool skipEmpty) const {
  QSKSequence<std::string> pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    pieces.append(std::string(text));
    return pieces;
  }
  const std::size_t cap = limit > 0 ? static_cast<std::size_t>(limit) : SIZE_MAX;
  // Counted first, so that the pieces take one block rather than a block
  // per doubling.
  std::size_t count = 1;
  for (std::size_t at = text.find(delimiter); at != std::string_view::npos && count < cap;
       at = text.find(delimiter, at + delimiter.size())) {
    ++count;
  }
  pieces.reserve(count);
  std::size_t start = 0;
  for (;;) {
    if (pieces.length() + 1 == cap) {
      const std::string_view rest = text.substr(start);
      if (!rest.empty() || !skipEmpty) pieces.append(std::string(rest));
      break;
    }
    const std::size_t found = text.find(delimiter, start);
    const std::string_view piece = text.substr(
        start, found == std::string_view::npos ? std::string_view::npos : found - start);
    if (!piece.empty() || !skipEmpty) pieces.append(std::string(piece));
    if (found == std::string_view::npos) break;
    start = found + delimiter.size();
  }
  return pieces;
}

icu::UnicodeString BaseStringUtility::join(const QSKSequence<icu::UnicodeString>& pieces,
                                           const icu::UnicodeString& separator) const {
  icu::UnicodeString out;
  for (std::size_t i = 0; i < pieces.length(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

std::string BaseStringUtility::stringFromInt32(std::int32_t value, bool hex) const {
  return hex ? toHexDigits(static_cast<std::uint32_t>(value)) : std::to_string(value);
}

std::string BaseStringUtility::stringFromInt64(std::int64_t value, bool hex) const {
  return hex ? toHexDigits(static_cast<std::uint64_t>(value)) : std::to_string(value);
}

const BaseStringUtility& baseStringUtilityInstance_22_9() {
  static const BaseStringUtility instance;
  return instance;
}

}  // namespace QSK::StringUtility
