// The kernel's recursive mutex and its scoped lock.
#pragma once

#include <mutex>

#include "qsk/export.h"

class RecursiveMutex_22_9 {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds `mutex` from construction to destruction.
class RecursiveLock_22_9 {
 public:
  explicit RecursiveLock_22_9(RecursiveMutex_22_9& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~RecursiveLock_22_9() { mutex_.unlock(); }
  RecursiveLock_22_9(const RecursiveLock_22_9&) = delete;
  RecursiveLock_22_9& operator=(const RecursiveLock_22_9&) = delete;

 private:
  RecursiveMutex_22_9& mutex_;
};
