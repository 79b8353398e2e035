/*
 * Counts the edits between two names and picks the nearest candidate for a hint, provided it is
 * near enough.
 */
#include "tools/dfwconfig/suggestion.h"

#include <algorithm>
#include <vector>

namespace QSK::Tools::DfwConfig {

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Three rows of the classic table: the one before last, the last, this.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> earlier(width), previous(width), current(width);
  for (std::size_t j = 0; j < width; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      // The last two characters are each other's swap, so one edit on top of the row before last
      // covers both: "kc" against "ck" costs 1, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], earlier[j - 2] + 1);
      }
    }
    // After both swaps `previous` holds the row just filled, and `current` an old one to
    // overwrite.
    std::swap(earlier, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::string nearestName(std::string_view word, std::span<const std::string> candidates) {
  const std::string* best = nullptr;
  std::size_t bestDistance = 0;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = editDistance(word, candidate);
    if (best == nullptr || distance < bestDistance) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return {};
  const std::size_t longer = std::max(word.size(), best->size());
  // Distance 1 on three letters passes (3 <= 4), 2 fails (6 <= 4). An exact match suggests
  // nothing.
  return bestDistance > 0 && bestDistance * 3 <= longer + 1 ? *best : std::string();
}

}  // namespace QSK::Tools::DfwConfig
