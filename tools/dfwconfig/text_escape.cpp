/*
 * Measures and builds the shown form of a text on top of scanForDisplay, so that widths and output
 * follow the same escaping. The width of a character comes from ICU's Unicode properties.
 */
#include "tools/dfwconfig/text_escape.h"

#include <unicode/uchar.h>

namespace QSK::Tools::DfwConfig {

std::size_t columnsOf(char32_t code) {
  if (code < 0x80) return 1;
  const auto c = static_cast<UChar32>(code);
  // Combining marks and format characters (zero width joiners, for one)
  // join the character before them.
  if ((U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK)) != 0) return 0;
  const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  // Counts each byte that is not a continuation byte (binary 10xxxxxx): "\xC3\xA4" counts as 1.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  const auto plain = [&](std::string_view run) {
    for (std::size_t at = 0; at < run.size();) {
      char32_t code = 0;
      // scanForDisplay passes only well-formed characters in a plain run, so the length is not 0
      // here and the loop moves on.
      at += Utf8::wellFormedLength(run, at, code);
      width += columnsOf(code);
    }
  };
  // Escapes are ASCII, and U+FFFD takes one column.
  const auto escaped = [&](std::string_view shown) { width += characterCount(shown); };
  scanForDisplay(text, plain, escaped);
  return width;
}

void appendEscaped(std::string& out, std::string_view text) {
  // Appends behind what `out` already holds, which lets a caller put a prefix first.
  const auto append = [&](std::string_view shown) { out.append(shown); };
  scanForDisplay(text, append, append);
}

}  // namespace QSK::Tools::DfwConfig
