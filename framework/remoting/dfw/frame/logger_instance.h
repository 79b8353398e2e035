// The process-wide framework logger of the component: obtained through the
// kernel access on first need, then kept until the component is unloaded.
#pragma once

#include "qsk/services/logger.h"

namespace QSK::Framework::Remoting {

// The framework logger, or null when none can be obtained (no kernel runs,
// or the kernel has no logger); a null answer is retried at the next call.
// The returned pointer stays valid until the component is unloaded; it
// carries no reference of the caller's. Thread-safe: concurrent first calls
// obtain the logger once.
QSK::Framework::Logger::QSKILoggerInterface* acquire_logger();

}  // namespace QSK::Framework::Remoting
