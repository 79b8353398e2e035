#include "framework/remoting/dfw/common/name_suggestion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace QSK::Framework::Remoting {

namespace {

bool equal_but_for_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::size_t length_gap(std::string_view a, std::string_view b) {
  return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

// edit_distance(a, b) when it is at most `cap`, else cap + 1. A suggestion is
// asked for each of up to millions of warnings, and a name far from every
// candidate is the common case: its distance need not be known exactly, so
// the table stops once no later row can come back within `cap`, and the rows
// of short names live on the stack (with three heap rows a name and every
// row computed, the suggestions took half of dfwconfig's instructions on a
// file warned at every entry). REQUIRES: cap < SIZE_MAX.
// The larger of the numbers of characters that each name has beyond the
// other (counted with repeats): every edit settles at most one of them, a
// swap none, so no fewer edits turn one into the other. Most names that are
// no near miss of a candidate fail this at once.
std::size_t unmatched_characters(std::string_view a, std::string_view b) {
  std::array<std::int32_t, 256> surplus{};
  for (const char c : a) ++surplus[static_cast<unsigned char>(c)];
  for (const char c : b) --surplus[static_cast<unsigned char>(c)];
  // Taken back character by character, so that only the names' own
  // characters are visited, not the whole table.
  std::size_t in_a = 0;
  for (const char c : a) {
    std::int32_t& count = surplus[static_cast<unsigned char>(c)];
    if (count > 0) {
      --count;
      ++in_a;
    }
  }
  std::size_t in_b = 0;
  for (const char c : b) {
    std::int32_t& count = surplus[static_cast<unsigned char>(c)];
    if (count < 0) {
      ++count;
      ++in_b;
    }
  }
  return std::max(in_a, in_b);
}

std::size_t capped_edit_distance(std::string_view a, std::string_view b, std::size_t cap) {
  if (length_gap(a, b) > cap || unmatched_characters(a, b) > cap) return cap + 1;
  const std::size_t width = b.size() + 1;
  constexpr std::size_t kInlineWidth = 64;
  std::array<std::size_t, 3 * kInlineWidth> inline_rows;
  std::vector<std::size_t> heap_rows;
  std::size_t* rows = inline_rows.data();
  if (width > kInlineWidth) {
    heap_rows.resize(3 * width);
    rows = heap_rows.data();
  }
  // Three rows of the classic table: the one before last, the last, this.
  std::size_t* earlier = rows;
  std::size_t* previous = rows + width;
  std::size_t* current = rows + 2 * width;
  for (std::size_t j = 0; j < width; ++j) previous[j] = j;
  std::size_t previous_min = 0;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    std::size_t current_min = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], earlier[j - 2] + 1);
      }
      current_min = std::min(current_min, current[j]);
    }
    // A cell is at least the least of the row above or one more than the
    // least of the row before it: from here on every row stays beyond `cap`.
    if (current_min > cap && previous_min >= cap) return cap + 1;
    previous_min = current_min;
    std::swap(earlier, previous);
    std::swap(previous, current);
  }
  return std::min(previous[b.size()], cap + 1);
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  return capped_edit_distance(a, b, SIZE_MAX - 1);
}

std::string nearest_name(std::string_view word, std::span<const std::string> candidates) {
  for (const std::string& candidate : candidates) {
    if (candidate != word && equal_but_for_case(word, candidate)) return candidate;
  }
  // A candidate is accepted within one edit in three characters of the
  // longer name; distances beyond the largest such bound need not be exact.
  std::size_t cap = 0;
  for (const std::string& candidate : candidates) {
    cap = std::max(cap, (std::max(word.size(), candidate.size()) + 1) / 3);
  }
  const std::string* best = nullptr;
  std::size_t best_distance = 0;
  for (const std::string& candidate : candidates) {
    // The lengths' difference bounds the distance from below: a candidate
    // that cannot come strictly closer than the best so far is not measured.
    if (best != nullptr && length_gap(word, candidate) >= best_distance) continue;
    const std::size_t distance = capped_edit_distance(word, candidate, cap);
    if (best == nullptr || distance < best_distance) {
      best = &candidate;
      best_distance = distance;
    }
  }
  if (best == nullptr) return {};
  const std::size_t longer = std::max(word.size(), best->size());
  return best_distance > 0 && best_distance * 3 <= longer + 1 ? *best : std::string();
}

}  // namespace QSK::Framework::Remoting
