// The root protocol for a test's fake of one framework interface I: it counts
// the references held on it, answers I's identifier and no other, and is
// never handed out for disposal (the test owns it).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "qsk/service_interface.h"

namespace QSK::Testing {

template <typename I>
class CountingFake : public I {
 public:
  void addReference() override { ++references; }
  void releaseReference(QSKIDisposable** dispose) override {
    --references;
    *dispose = nullptr;
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    if (id != I::kInterfaceId) return 1;
    *out = static_cast<I*>(this);
    return 0;
  }
  std::string getImplementationName() override { return std::string("Test:") + I::kInterfaceName; }
  std::int64_t getInstanceID() override { return 1; }

  std::atomic<int> references{0};
};

}  // namespace QSK::Testing
