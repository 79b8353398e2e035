// The results of the kernel's own failures, rendered through its message
// table "QSKKernelErrors".
#pragma once

#include <initializer_list>
#include <string>

#include "qsk/component_host.h"
#include "qsk/result.h"

namespace QSK::Kernel {

inline constexpr const char* kKernelErrorTable = "QSKKernelErrors";

// The identifier of "QSKKernelErrors", registered at the first call.
std::uint32_t kernelErrorTableId();
// A failed result of `code` (status and code both `code`) with `params`.
QSKResult_22_9 kernelError(KernelError code, std::initializer_list<std::string> params);

}  // namespace QSK::Kernel
