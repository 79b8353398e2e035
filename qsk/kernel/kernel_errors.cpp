#include "qsk/kernel/kernel_errors.h"

#include <map>

#include "qsk/message_tables.h"

namespace QSK::Kernel {

std::uint32_t kernelErrorTableId() {
  static const std::uint32_t id = QSK::Messages::registerMessageTable_22_9(
      kKernelErrorTable,
      {
          {kServiceNotFound, "The service %1 is not known."},
          {kComponentNotLoadable, "The component %1 cannot be loaded: %2"},
          {kEntryPointMissing, "The component %1 has no entry point %2."},
          {kComponentBusy, "The component %1 cannot be unloaded: service objects are alive."},
          {kFactoryRefused, "The factory of the service %1 is refused: %2"},
          {kFactoryFailed, "The factory of the service %1 could not create an object."},
          {kNoLogger, "No logger service is registered."},
          {kNoComponent, "No component is loaded."},
          {kHostGone, "The service %1 is requested after its host was destroyed."},
      });
  return id;
}

QSKResult_22_9 kernelError(KernelError code, std::initializer_list<std::string> params) {
  // Order matters: the first parameter fills %1. With {"A", "b"}, kFactoryRefused reads "The
  // factory of the service A is refused: b".
  QSKResult_22_9 result(code, kernelErrorTableId(), code);
  for (const std::string& param : params) result.addParam(param);
  return result;
}

}  // namespace QSK::Kernel
