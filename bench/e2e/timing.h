// Repeats a piece of work and reports the median wall time, for the
// end-to-end comparison programs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace QSK::Bench {

// Runs `work` `repeats` times (at least once) and prints
// "median_ms=<ms> records=<n>" where n is what the last run returned.
template <typename Work>
void reportMedian(int repeats, Work&& work) {
  std::vector<double> times;
  std::size_t records = 0;
  for (int i = 0; i < std::max(repeats, 1); ++i) {
    const auto start = std::chrono::steady_clock::now();
    records = work();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    times.push_back(elapsed.count());
  }
  std::sort(times.begin(), times.end());
  std::printf("median_ms=%.3f records=%zu\n", times[times.size() / 2], records);
}

}  // namespace QSK::Bench
