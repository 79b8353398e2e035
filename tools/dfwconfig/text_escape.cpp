#include "tools/dfwconfig/text_escape.h"

namespace QSK::Tools::DfwConfig {
namespace {

char shortEscape(unsigned char c) {
  switch (c) {
    case '\n':
      return 'n';
    case '\t':
      return 't';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

std::size_t escapeWidth(unsigned char c) {
  if (c >= 0x20 && c != 0x7F) return 0;
  return shortEscape(c) != 0 ? 2 : 4;
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (escapeWidth(c) == 0) continue;
    out.append(text.substr(plainFrom, i - plainFrom));
    out.push_back('\\');
    if (const char letter = shortEscape(c)) {
      out.push_back(letter);
    } else {
      out.push_back('x');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
    plainFrom = i + 1;
  }
  out.append(text.substr(plainFrom));
}

}  // namespace QSK::Tools::DfwConfig
