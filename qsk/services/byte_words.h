// Eight bytes at a time: tests on a 64-bit word that tell whether any of its
// bytes needs a closer look, so that scans over a file pass over plain text
// a word at a time. Each test is exact for the word as a whole, whatever the
// byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace QSK::Services::detail {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// The eight bytes at `p`, which must all be readable.
inline std::uint64_t loadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether a byte of `word` is below `limit` (at most 0x80).
inline bool holdsByteBelow(std::uint64_t word, unsigned char limit) {
  return ((word - kEveryByte * limit) & ~word & (kEveryByte * 0x80)) != 0;
}

// Whether a byte of `word` equals `byte`.
inline bool holdsByte(std::uint64_t word, unsigned char byte) {
  return holdsByteBelow(word ^ (kEveryByte * byte), 1);
}

// Whether a byte of `text` is above 0x7F.
inline bool holdsNonAsciiByte(std::string_view text) {
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    if ((loadWord(text.data() + at) & (kEveryByte * 0x80)) != 0) return true;
  }
  for (; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80) return true;
  }
  return false;
}

}  // namespace QSK::Services::detail
