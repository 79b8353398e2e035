// QSKUUID: the 16-byte identifier of an interface or a type, compared in
// memory order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qsk/export.h"

struct QSKUUID {
  std::array<std::uint8_t, 16> bytes{};

  friend bool operator==(const QSKUUID&, const QSKUUID&) = default;

  // The first and second eight bytes read as little-endian 64-bit halves, the
  // form in which the type-code cache receives identifiers.
  constexpr std::uint64_t high() const { return half(0); }
  constexpr std::uint64_t low() const { return half(8); }

  static constexpr QSKUUID fromHalves(std::uint64_t high, std::uint64_t low) {
    QSKUUID id;
    for (int i = 0; i < 8; ++i) {
      id.bytes[i] = static_cast<std::uint8_t>(high >> (8 * i));
      id.bytes[8 + i] = static_cast<std::uint8_t>(low >> (8 * i));
    }
    return id;
  }

 private:
  constexpr std::uint64_t half(int offset) const {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[offset + i];
    return value;
  }
};

// 32 lower-case hexadecimal digits, the bytes in memory order.
QSK_KERNEL_API std::string toHex(const QSKUUID& id);
