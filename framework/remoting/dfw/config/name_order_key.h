// Names as numbers that order like their bytes: sorts of many names compare
// such numbers first and the names themselves only where the numbers tie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace QSK::Framework::Remoting {

// Eight bytes of `name` from `offset` on, the first one highest, as a number
// that orders like the bytes (a name that ends before padded with zero
// bytes, which sort first).
inline std::uint64_t name_order_key(std::string_view name, std::size_t offset = 0) {
  std::uint64_t key = 0;
  for (std::size_t i = offset; i < offset + 8; ++i) {
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

}  // namespace QSK::Framework::Remoting
