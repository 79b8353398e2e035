// Texts of files and results as dfwconfig shows them: control characters
// made visible and bytes that are not UTF-8 replaced, so that no input can
// start a line of its own, fake one or steer the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qsk/utf8.h"

namespace QSK::Tools::DfwConfig {

// Calls plain(run) for each run of `text` that is shown as it is and
// escape(shown) for each character that is not: control characters (C0, DEL
// and C1) as \n, \t, \r or \xHH, each byte that is not UTF-8 as U+FFFD.
template <typename Plain, typename Escape>
void scanForDisplay(std::string_view text, Plain&& plain, Escape&& escape) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t length = Utf8::wellFormedLength(text, i, code);
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (length != 0 && !control) {
      i += length;
      continue;
    }
    if (i > plainFrom) plain(text.substr(plainFrom, i - plainFrom));
    if (length == 0) {
      length = 1;
      escape(kReplacement);
    } else if (code == '\n') {
      escape("\\n");
    } else if (code == '\t') {
      escape("\\t");
    } else if (code == '\r') {
      escape("\\r");
    } else {
      const char hex[] = {'\\', 'x', kHex[code >> 4], kHex[code & 0xF]};
      escape(std::string_view(hex, sizeof hex));
    }
    i += length;
    plainFrom = i;
  }
  if (plainFrom < text.size()) plain(text.substr(plainFrom));
}

// Characters of well-formed UTF-8.
std::size_t characterCount(std::string_view text);
// The columns that character `code` takes on a terminal: 2 for the wide
// and full-width characters of East Asian scripts, 0 for combining marks and
// format characters, 1 for the others.
std::size_t columnsOf(char32_t code);
// Columns on a terminal of `text` as shown (tabs escaped).
std::size_t displayWidth(std::string_view text);
// Appends `text` to `out` as shown.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace QSK::Tools::DfwConfig
