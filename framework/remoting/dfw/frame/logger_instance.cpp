#include "framework/remoting/dfw/frame/logger_instance.h"

#include <atomic>

#include "qsk/kernel_access.h"
#include "qsk/recursive_mutex.h"
#include "qsk/smart_pointer.h"

namespace QSK::Framework::Remoting {

namespace {

using QSK::Framework::Logger::QSKILoggerInterface;

RecursiveMutex_22_9 loggerMutex;
// Holds the logger's one reference; its destructor releases it at unload.
QSKSmartPointer<QSKILoggerInterface> loggerInstance;
// The logger once `loggerInstance` holds it. Tested before the mutex is
// taken, so it is published atomically rather than read from the smart
// pointer while another thread may be filling it.
std::atomic<QSKILoggerInterface*> publishedLogger{nullptr};

}  // namespace

QSKILoggerInterface* acquire_logger() {
  if (QSKILoggerInterface* logger = publishedLogger.load(std::memory_order_acquire)) return logger;
  RecursiveLock_22_9 lock(loggerMutex);
  if (QSKILoggerInterface* logger = publishedLogger.load(std::memory_order_relaxed)) return logger;
  QSK::Framework::QSKIKernelAccessInterface* kernel = getKernelAccessInterface_22_9();
  if (kernel == nullptr) return nullptr;
  kernel->getLogger(loggerInstance);
  QSKILoggerInterface* logger = loggerInstance.get();
  publishedLogger.store(logger, std::memory_order_release);
  return logger;
}

}  // namespace QSK::Framework::Remoting
