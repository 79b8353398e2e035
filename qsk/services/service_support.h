// What every standard service object is built from: the kernel's service
// access base answering the service's own interfaces, and the failed results
// the services hand back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "qsk/result.h"
#include "qsk/service_access.h"

namespace QSK::Services::detail {

// A service object answering `Interfaces` besides the kernel's root views,
// outside any factory (its service access has no factory access). It starts
// with one reference, the creator's; the last release disposes of it.
// Thread-safe as far as the kernel base is; the derived service states the
// rest.
template <typename... Interfaces>
class ServiceObject : public QSKServiceAccess_22_9, public Interfaces... {
 public:
  // One final overrider serves the root slots of every interface view.
  void addReference() override { QSKServiceAccess_22_9::addReference(); }
  void releaseReference(QSKIDisposable** dispose) override {
    QSKServiceAccess_22_9::releaseReference(dispose);
  }
  // Answers each of `Interfaces`, then whatever the kernel base answers.
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    void* view = nullptr;
    // The fold stops at the first match; its value is not needed.
    (void)((id == Interfaces::kInterfaceId ? (view = static_cast<Interfaces*>(this), true)
                                           : false) ||
           ...);
    if (view == nullptr) return QSKServiceAccess_22_9::getInterface(id, out);
    *out = view;
    return 0;
  }
  std::string getImplementationName() override { return implementationName_; }
  std::int64_t getInstanceID() override { return QSKServiceAccess_22_9::getInstanceID(); }

 protected:
  // `implementationName` is "<service>:<class>".
  explicit ServiceObject(std::string implementationName)
      : QSKServiceAccess_22_9(nullptr, false), implementationName_(std::move(implementationName)) {}
  ~ServiceObject() override = default;

 private:
  const std::string implementationName_;
};

// A failed result of message `code` (also its status) in the table `tableId`,
// carrying `params` in order. REQUIRES: code != 0.
inline QSKResult_22_9 failure(std::uint32_t tableId, std::int32_t code,
                              std::initializer_list<std::string_view> params) {
  QSKResult_22_9 result(code, tableId, code);
  for (const std::string_view param : params) result.addParam(std::string(param));
  return result;
}

// `text` for a message: at most `limit` bytes of it, cut at a character
// boundary and marked with "..." when cut, so that a huge value does not
// travel in every copy of a result.
std::string excerpt(std::string_view text, std::size_t limit = 160);

// `prefix` and `value` in at least `digits` upper-case hexadecimal digits:
// hexCode("U+", 0xE9, 4) is "U+00E9".
std::string hexCode(std::string_view prefix, std::uint32_t value, int digits);

}  // namespace QSK::Services::detail
