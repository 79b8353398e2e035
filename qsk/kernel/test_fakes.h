// Fakes of the kernel tests: framework objects that count what is done to
// them, for the references and failures a test must observe or provoke.
#pragma once

#include <cstdint>
#include <string>

#include "qsk/framework_interfaces.h"
#include "qsk/service_interface.h"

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
// release is only recorded. getInterface answers `status` for every
// identifier, and the object itself when `status` is 0.
class CountingObject final : public FakeInterface, public QSKIDisposable {
 public:
  explicit CountingObject(std::int32_t answerStatus = 0) : status(answerStatus) {}

  void addReference() override {
    ++adds;
    ++references;
  }
  void releaseReference(QSKIDisposable** dispose) override {
    ++releases;
    *dispose = --references == 0 ? this : nullptr;
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    asked = id;
    if (status == 0) *out = static_cast<FakeInterface*>(this);
    return status;
  }
  std::string getImplementationName() override { return "QSK.Test:CountingObject"; }
  std::int64_t getInstanceID() override { return 42; }
  int answer() override { return 7; }
  void dispose() override { ++disposals; }

  std::int32_t status;
  QSKUUID asked{};
  int references = 1;
  int adds = 0;
  int releases = 0;
  int disposals = 0;
};

// A provider that serves `served` (adding a reference) for the name `name`
// and refuses every other name with `refusal`.
class FakeProvider final : public QSKIServiceProviderInterface {
 public:
  FakeProvider(std::string serviceName, QSKIServiceInterface* object)
      : name(std::move(serviceName)), served(object) {}

  void addReference() override { ++references; }
  void releaseReference(QSKIDisposable** dispose) override {
    --references;
    *dispose = nullptr;
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    if (id != QSKIServiceProviderInterface::kInterfaceId) return 1;
    *out = static_cast<QSKIServiceProviderInterface*>(this);
    return 0;
  }
  std::string getImplementationName() override { return "QSK.Test:FakeProvider"; }
  std::int64_t getInstanceID() override { return 43; }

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
  int references = 1;
  int requests = 0;
};

}  // namespace QSK::Kernel::Testing
