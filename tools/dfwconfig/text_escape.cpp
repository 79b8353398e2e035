/*
 * Measures and builds the shown form of a text with the same scan, so a width matches what is
 * appended.
 */
#include "tools/dfwconfig/text_escape.h"

namespace QSK::Tools::DfwConfig {

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes look like 10xxxxxx and add nothing: C3 A4 counts as one.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  const auto count = [&](std::string_view shown) { width += characterCount(shown); };
  scanForDisplay(text, count, count);
  return width;
}

void appendEscaped(std::string& out, std::string_view text) {
  const auto append = [&](std::string_view shown) { out.append(shown); };
  scanForDisplay(text, append, append);
}

}  // namespace QSK::Tools::DfwConfig
