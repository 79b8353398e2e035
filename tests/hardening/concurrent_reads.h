// Separate reader objects reading on separate threads, each its own copies of
// the example files, compared with what one reader reads on one thread.
#pragma once

#include <cstddef>

#include "framework/remoting/dfw/config/testing/reader_fixture.h"

namespace QSK::Testing::Hardening {

class ConcurrentReadsFixture : public ReaderFixture {
 protected:
  // Which read (an index into kExampleReads) `thread` runs at `step`.
  using Schedule = std::size_t (*)(std::size_t thread, std::size_t step);

  // `threads` threads, each with a reader object of its own, run `steps`
  // reads as `schedule` says; all threads start each step together. Every
  // read must give what the same read gives on one thread (apart from the
  // file name, which is each reader's own).
  void expectReadsAsOnOneThread(std::size_t threads, std::size_t steps, Schedule schedule);
};

}  // namespace QSK::Testing::Hardening
