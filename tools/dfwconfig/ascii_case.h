// Comparing names that ignore case in ASCII only (file names as check DIR
// looks for them, header field names).
#pragma once

#include <algorithm>
#include <string_view>

namespace QSK::Tools::DfwConfig {

inline char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiLower(x) == asciiLower(y);
         });
}

}  // namespace QSK::Tools::DfwConfig
