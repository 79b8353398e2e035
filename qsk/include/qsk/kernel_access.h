// Kernel access: the process's kernel, as components see it.
#pragma once

#include "qsk/export.h"
#include "qsk/framework_interfaces.h"
#include "qsk/services/logger.h"

namespace QSK::Framework {

class QSKIKernelAccessInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0xF0, 0x3B, 0xBA, 0x37, 0xBE, 0xA4, 0xB4, 0xEC, 0x33, 0x6B,
                                         0xA6, 0x2D, 0xF5, 0x88, 0x58, 0x9A}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIKernelAccess";

  virtual QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() = 0;
  virtual QSKSmartPointer<QSKIServicePublisherInterface> getServicePublisher() = 0;
  // Stores the framework logger in `logger`; a failed result and an empty
  // pointer when the kernel has none. REQUIRES: `logger` is empty.
  virtual QSKResult_22_9 getLogger(QSKSmartPointer<Logger::QSKILoggerInterface>& logger) = 0;

 protected:
  ~QSKIKernelAccessInterface() = default;
};

}  // namespace QSK::Framework

// The kernel access of the process's kernel (not reference-counted; valid
// while the kernel exists), or null when no kernel runs.
QSK_KERNEL_API QSK::Framework::QSKIKernelAccessInterface* getKernelAccessInterface_22_9();
