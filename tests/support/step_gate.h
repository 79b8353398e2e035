// A start gate for test threads that must begin a step together.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace QSK::Testing {

// Lets `count` threads start each step together; usable for any number of
// steps. Neither std::barrier nor std::latch: where there is no futex
// (Windows), libstdc++ 12 waits for their phase on a shared condition variable
// after checking the phase without its mutex, and the last thread to arrive
// notifies without that mutex too. A wake-up can fall between the check and
// the wait, and then every thread sleeps for ever. Here the check and the wait
// happen under one mutex.
class StepGate {
 public:
  explicit StepGate(std::size_t count) : count_(count) {}
  StepGate(const StepGate&) = delete;
  StepGate& operator=(const StepGate&) = delete;

  // Blocks until `count` threads have arrived at this step.
  void arriveAndWait() {
    std::unique_lock lock(mutex_);
    const std::uint64_t phase = phase_;
    if (++arrived_ == count_) {
      arrived_ = 0;
      ++phase_;
      lock.unlock();
      stepped_.notify_all();
      return;
    }
    stepped_.wait(lock, [&] { return phase_ != phase; });
  }

 private:
  const std::size_t count_;
  std::mutex mutex_;
  std::condition_variable stepped_;
  std::size_t arrived_ = 0;
  std::uint64_t phase_ = 0;
};

}  // namespace QSK::Testing
