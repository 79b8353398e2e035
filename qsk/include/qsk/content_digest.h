// A 64-bit digest of a text, for telling whether the bytes of a file are
// still those that were read: shared by the configuration manager, which
// takes it of what it loads, and the tools that show excerpts of the file.
// Tells accidental changes apart with the odds of a 64-bit hash; it is no
// defence against texts made to collide.
//
// Hand-written because the hashes at hand either walk a byte at a time
// (boost::hash_range: about 1 GB/s, and a weak mix) or would be a new
// dependency for both platforms: this one takes a word per multiplication.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace QSK {

inline std::uint64_t contentDigest(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  const auto mix = [](std::uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
    return h;
  };
  std::uint64_t h = text.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    h = (h ^ mix(word * kMultiplier)) * kMultiplier;
    h ^= h >> 27;
  }
  std::uint64_t tail = 0;
  if (at < text.size()) std::memcpy(&tail, text.data() + at, text.size() - at);
  h = (h ^ mix(tail * kMultiplier + 1)) * kMultiplier;
  return mix(h) | 1;  // never 0, which stands for "unknown"
}

}  // namespace QSK
