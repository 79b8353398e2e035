// Strict UTF-8 decoding of one character, shared by the text conversions,
// the configuration syntax and the tool's output.
#pragma once

#include <cstddef>
#include <string_view>

namespace QSK::Utf8 {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at
// text[at], with its code point in `code`; 0 when the bytes there start none:
// a continuation byte, C0, C1 or F5 to FF, a sequence cut short, an overlong
// form, an encoded surrogate or a code point above U+10FFFF. REQUIRES:
// at < text.size().
inline std::size_t wellFormedLength(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  code = value;
  return length;
}

}  // namespace QSK::Utf8
