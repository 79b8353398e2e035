/*
 * Implements the service handle, which owns one reference and gives it back through qskRelease,
 * and the error raised when narrowing to an interface fails. The status of the failed query
 * selects the wording and is added to a base to form the exception's code.
 */
#include "qsk/smart_pointer.h"

#include <cstdio>

#include "qsk/exception.h"

QSKIService& QSKIService::operator=(QSKIService&& other) noexcept {
  // Without this test a self-move would release the reference and leave the handle empty.
  if (this != &other) {
    release();
    interface_ = std::exchange(other.interface_, nullptr);
  }
  return *this;
}

QSKIService::~QSKIService() { release(); }

void QSKIService::assignInterface(QSKIServiceInterface* raw) {
  interface_ = raw;
  if (interface_ != nullptr) interface_->addReference();
}

// The handle is emptied before the release runs, so a second call finds null and does nothing.
void QSKIService::release() noexcept { qskRelease(std::exchange(interface_, nullptr)); }

namespace QSK::detail {
namespace {

constexpr std::int64_t kNarrowingCodeBase = 2010000000;

const char* bridgeName(std::int32_t status) {
  // Division truncates toward zero: 45000 gives 4, while 9999 gives 0 and -10042 gives -1, which
  // name no bridge.
  switch (status / 10000) {
    case 1:
      return "CORBA";
    case 2:
      return "C++";
    case 3:
      return "Java";
    case 4:
      return ".NET";
    case 5:
      return "Python";
    default:
      return nullptr;
  }
}

std::string decimal(std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters and the terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string narrowingReason(std::int32_t status) {
  switch (status) {
    case 1:
      return " failed. Object does not implement the desired interface.";
    case 2:
      return " failed. The typecode for the interface could not be loaded";
    case 3:
      return " failed. Cannot allocate a version 1 proxy.";
    case 4:
      return " failed. Cannot allocate a version 2 proxy.";
    default:
      break;
  }
  if (const char* bridge = bridgeName(status)) {
    return std::string(" failed. Internal ") + bridge + " bridge error=" + decimal(status);
  }
  return " failed (error=" + decimal(status) + ")";
}

}  // namespace

void raiseNarrowingFailure(const std::string& interfaceName, std::int32_t status) {
  // The code wraps like the signed 32-bit sum it is defined as; the
  // conversion of the 64-bit sum is modular since C++20.
  const auto code = static_cast<std::int32_t>(kNarrowingCodeBase + status);
  QSKSystemException_22(
      code, "Cast from interface QSK.QSKIService to " + interfaceName + narrowingReason(status),
      false)
      .throwit("QSKException");
}

}  // namespace QSK::detail
