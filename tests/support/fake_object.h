// The root of every fake framework object in the tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <tuple>

#include "qsk/service_interface.h"

namespace QSK::Testing {

// A fake framework object answering `Interfaces...` (each a QSKI...Interface
// with kInterfaceId and kInterfaceName). Reference counting only counts: the
// object is never handed out for disposal, so the test owns it and it must
// outlive every handle on it. Counting is thread-safe. Derive and implement
// the interfaces' own operations; a fake that must provoke other answers
// overrides getInterface or releaseReference and keeps the counting.
template <typename... Interfaces>
class FakeObject : public Interfaces... {
 public:
  // `initialReferences` are counted from the start: a fake that stands for
  // an object its test already holds starts at 1.
  explicit FakeObject(std::int32_t initialReferences = 0) : references_(initialReferences) {}

  void addReference() override {
    adds_.fetch_add(1);
    references_.fetch_add(1);
  }
  void releaseReference(QSKIDisposable** dispose) override {
    releases_.fetch_add(1);
    references_.fetch_sub(1);
    if (dispose != nullptr) *dispose = nullptr;
  }
  // The view of each interface (the first one for the root); 1 otherwise.
  // Adds no reference.
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    if (id == QSKIServiceInterfaceId::kInterfaceId) {
      *out = primary();
      return 0;
    }
    const bool found =
        ((id == Interfaces::kInterfaceId ? (*out = static_cast<Interfaces*>(this), true) : false) ||
         ...);
    return found ? 0 : 1;
  }
  std::string getImplementationName() override {
    return std::string("QSK.Testing:") + FirstInterface::kInterfaceName;
  }
  std::int64_t getInstanceID() override { return reinterpret_cast<std::intptr_t>(this); }

  // The view under which the object is served.
  QSKIServiceInterface* primary() { return static_cast<FirstInterface*>(this); }
  // References held right now: the initial ones plus adds minus releases.
  std::int32_t references() const { return references_.load(); }
  // addReference and releaseReference calls so far.
  std::int32_t adds() const { return adds_.load(); }
  std::int32_t releases() const { return releases_.load(); }

 private:
  using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<std::int32_t> references_;
  std::atomic<std::int32_t> adds_{0};
  std::atomic<std::int32_t> releases_{0};
};

}  // namespace QSK::Testing
