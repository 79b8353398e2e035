// "Did you mean ...?": the name nearest to a mistyped one, for the readers'
// warnings and for the tool's commands, options and keys alike.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace QSK::Framework::Remoting {

// The number of single-character insertions, deletions, substitutions and
// swaps of neighbours that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b);
// The candidate closest to `word`, or empty when none is close enough to be
// what was meant: one that differs only in the case of ASCII letters, else
// the nearest within about one edit in three characters. Ties go to the
// earlier candidate; `word` itself is never suggested.
std::string nearest_name(std::string_view word, std::span<const std::string> candidates);

}  // namespace QSK::Framework::Remoting
