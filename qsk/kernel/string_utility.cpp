#include "qsk/string_utility.h"

#include <unicode/utf16.h>

namespace QSK::StringUtility {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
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

std::string BaseStringUtility::stringFromUString(const icu::UnicodeString& text, bool utf8) const {
  std::string out;
  if (utf8) {
    // ICU writes U+FFFD for unpaired surrogates.
    text.toUTF8String(out);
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
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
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
