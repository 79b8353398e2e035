// Instance identifiers of the kernel's own objects (factories, service
// objects, the host), unique in the process.
#pragma once

#include <cstdint>

namespace QSK::Kernel {

// The next identifier, counting from 1. Thread-safe.
std::int64_t nextInstanceId();

}  // namespace QSK::Kernel
