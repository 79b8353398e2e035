// Strict UTF-8 decoding of one character, shared by the text conversions,
// the configuration syntax and the tool's output: ICU's U8_NEXT, which
// refuses exactly what UTF-8 does not allow.
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace QSK::Utf8 {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at
// text[at], with its code point in `code`; 0 when the bytes there start none:
// a continuation byte, C0, C1 or F5 to FF, a sequence cut short, an overlong
// form, an encoded surrogate or a code point above U+10FFFF. REQUIRES:
// at < text.size().
inline std::size_t wellFormedLength(std::string_view text, std::size_t at, char32_t& code) {
  std::size_t next = at;
  UChar32 decoded;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), next, text.size(), decoded);
  if (decoded < 0) return 0;
  code = static_cast<char32_t>(decoded);
  return next - at;
}

}  // namespace QSK::Utf8
