/*
 * Draws identifiers from one atomic counter; relaxed order suffices for uniqueness.
 */
#include "qsk/kernel/instance_id.h"

#include <atomic>

namespace QSK::Kernel {

std::int64_t nextInstanceId() {
  static std::atomic<std::int64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace QSK::Kernel
