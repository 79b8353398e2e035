// "Did you mean ...?" for mistyped commands, options and keys.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace QSK::Tools::DfwConfig {

// The number of single-character insertions, deletions, substitutions and
// swaps of neighbours that turn `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b);
// The candidate closest to `word`, or empty when none is close enough to be
// what was meant (about one edit in three characters). Ties go to the
// earlier candidate.
std::string nearestName(std::string_view word, std::span<const std::string> candidates);

}  // namespace QSK::Tools::DfwConfig
