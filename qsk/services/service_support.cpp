/*
 * Shortens and formats values for messages, building each result as a new string.
 */
#include "service_support.h"

#include <cstdio>

namespace QSK::Services::detail {

std::string excerpt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Never split a UTF-8 sequence: back off over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // The marker comes on top of the limit: a cut text can reach limit + 3 bytes.
  std::string shortened(text.substr(0, cut));
  shortened += "...";
  return shortened;
}

std::string hexCode(std::string_view prefix, std::uint32_t value, int digits) {
  char code[16];
  std::snprintf(code, sizeof code, "%0*X", digits, static_cast<unsigned>(value));
  return std::string(prefix) + code;
}

}  // namespace QSK::Services::detail
