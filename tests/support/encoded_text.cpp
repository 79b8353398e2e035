/*
 * Decodes UTF-8 by hand into code points, then writes each one out as UTF-16 units or as a single
 * byte.
 */
#include "tests/support/encoded_text.h"

#include <vector>

namespace QSK::Testing {
namespace {

std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> codes;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shifted mask keeps the payload bits of the lead byte: E2 82 AC has length 3 and mask
    // 0x0F, giving 0x2, then 0x82, then 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
      code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    codes.push_back(code);
    at += length;
  }
  return codes;
}

}  // namespace

std::string utf16Bytes(std::string_view text, bool littleEndian, bool bom) {
  std::string bytes;
  const auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  };
  if (bom) unit(0xFEFF);
  for (const char32_t code : codePoints(text)) {
    if (code < 0x10000) {
      unit(code);
    } else {
      // A surrogate pair carries ten bits in each half: U+1F600 less 0x10000 is 0xF600, giving
      // 0xD83D and 0xDE00.
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

std::string latin1Bytes(std::string_view text) {
  std::string bytes;
  for (const char32_t code : codePoints(text)) bytes += static_cast<char>(code);
  return bytes;
}

}  // namespace QSK::Testing
