/*
 * Turns QSK_REMOTING_MODE into one mode per process. The first caller of get_remoting_mode reads
 * the variable under a mutex and publishes the result in an atomic, from which later callers take
 * it without locking.
 */
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "platform/platform.h"

namespace QSK::Framework::Remoting {
namespace {

// Must differ from kSingleNode and kMultiNodes, since it alone marks the mode as undecided.
constexpr std::int32_t kUndetermined = -1;

// Published (release) once decided; never changes afterwards.
std::atomic<std::int32_t> remoting_mode{kUndetermined};
// Serialises the first decision, so that every caller gets the same mode.
std::mutex remoting_mode_decision;

}  // namespace

std::int32_t get_remoting_mode() {
  std::int32_t mode = remoting_mode.load(std::memory_order_acquire);
  // Declared at function scope so that, once taken, it stays held past the store below.
  std::unique_lock<std::mutex> lock(remoting_mode_decision, std::defer_lock);
  if (mode == kUndetermined) {
    lock.lock();
    // Another thread may have decided during the wait. Relaxed is enough here because the mutex
    // orders this load after that store.
    mode = remoting_mode.load(std::memory_order_relaxed);
  }
  if (mode != kUndetermined) {
    DFW_TRACE(trace_category::UT, "Returning remoting_mode=" << mode);
    return mode;
  }

  const auto value = QSK::Platform::environmentVariable("QSK_REMOTING_MODE");
  if (!value) {
    DFW_TRACE(trace_category::UT, "QSK_REMOTING_MODE not found. Setting mode to single_node");
    mode = kSingleNode;
  } else if (const std::string_view text(*value); text == "single_node") {
    DFW_TRACE(trace_category::UT, "QSK_REMOTING_MODE=" << text << ". Setting mode to single_node");
    mode = kSingleNode;
  } else if (text == "multi_nodes") {
    DFW_TRACE(trace_category::UT, "QSK_REMOTING_MODE=" << text << ". Setting mode to multi_nodes");
    mode = kMultiNodes;
  } else {
    // Also reached by an empty value, which is not the same as a missing one.
    DFW_TRACE(
        trace_category::UT,
        "QSK_REMOTING_MODE=" << text << ". This is an invalid value! Setting mode to single_node");
    mode = kSingleNode;
  }
  remoting_mode.store(mode, std::memory_order_release);
  return mode;
}

}  // namespace QSK::Framework::Remoting
