// Fakes of the kernel tests: framework objects that count what is done to
// them, for the references and failures a test must observe or provoke.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "qsk/framework_interfaces.h"
#include "qsk/service_interface.h"
#include "tests/support/fake_object.h"

namespace QSK::Kernel::Testing {

class FakeInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x7E, 0x57, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}};
  static constexpr const char* kInterfaceName = "QSK.Test.QSKIFake";

  virtual int answer() = 0;

 protected:
  ~FakeInterface() = default;
};

// Lives on the test's stack: one reference is the test's own, and the last
// release hands the object out for disposal, which is only recorded.
// getInterface answers `status` for every identifier, and the object itself
// when `status` is 0.
class CountingObject final : public QSK::Testing::FakeObject<FakeInterface>, public QSKIDisposable {
 public:
  explicit CountingObject(std::int32_t answerStatus = 0) : FakeObject(1), status(answerStatus) {}

  void releaseReference(QSKIDisposable** dispose) override {
    FakeObject::releaseReference(dispose);
    *dispose = references() == 0 ? this : nullptr;
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    asked = id;
    if (status == 0) *out = static_cast<FakeInterface*>(this);
    return status;
  }
  int answer() override { return 7; }
  void dispose() override { ++disposals; }

  std::int32_t status;
  QSKUUID asked{};
  int disposals = 0;
};

// A provider that serves `served` (adding a reference) for the name `name`
// and refuses every other name with `refusal`. Starts with the test's own
// reference.
class FakeProvider final : public QSK::Testing::FakeObject<QSKIServiceProviderInterface> {
 public:
  FakeProvider(std::string serviceName, QSKIServiceInterface* object)
      : FakeObject(1), name(std::move(serviceName)), served(object) {}

  QSKIService getServiceInstance(const std::string& requested, const std::string& attributes,
                                 QSKResult_22_9& result) override {
    ++requests;
    lastAttributes = attributes;
    if (requested != name) {
      result = refusal;
      return QSKIService();
    }
    result = QSKResult_22_9();
    QSKIService handle;
    handle.assignInterface(served);
    return handle;
  }

  std::string name;
  QSKIServiceInterface* served;
  QSKResult_22_9 refusal{99, 0, 99};
  std::string lastAttributes;
  int requests = 0;
};

}  // namespace QSK::Kernel::Testing
