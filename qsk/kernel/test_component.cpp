// The loader tests' component: one service "QSK.Test.Counter" whose factory
// is described by the type-code text of the framework environment entry
// "KernelTestTypeCode" when set (so that a test can have it refused). The
// factory's destruction is recorded under "KernelTestEvents".
#include "qsk/component_entry_points.h"
#include "qsk/environment.h"
#include "qsk/factory.h"
#include "qsk/service_access.h"

namespace {

constexpr const char* kServiceName = "QSK.Test.Counter";
constexpr QSKUUID kServiceId{{0x7E, 0x57, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02}};

class Counter final : public QSKServiceAccess_22_9 {
 public:
  explicit Counter(QSKIFactoryAccess* access) : QSKServiceAccess_22_9(access, true) {}
  std::string getImplementationName() override { return std::string(kServiceName) + ":Counter"; }
};

class CounterFactory final : public QSKFactory_22_9 {
 public:
  CounterFactory(QSKSmartPointer<QSKIServicePublisherInterface>& publisher,
                 const std::string& typeCodeText)
      : QSKFactory_22_9(publisher, kServiceName, false, "1", "0", typeCodeText) {}
  ~CounterFactory() override { appendQSKEnv_22_9("KernelTestEvents", "factory destroyed"); }

  QSKIServiceInterface* create(QSKIFactoryAccess* access) override {
    return static_cast<QSKIServiceAccess*>(new Counter(access));
  }
};

}  // namespace

std::int32_t QSK_Comp_Init(QSKSmartPointer<QSKIServicePublisherInterface>& publisher) {
  std::string text = getQSKEnvValue_22_9("KernelTestTypeCode");
  if (text.empty()) {
    text = QSK::Kernel::encodeServiceTypeCode({kServiceId, kServiceName, 1, 0, 0, 0});
  }
  new CounterFactory(publisher, text);
  const std::string status = getQSKEnvValue_22_9("KernelTestInitStatus");
  return status.empty() ? 0 : std::stoi(status);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the entry point's signature
std::string QSK_Comp_Info(std::string key) { return key == "Name" ? kServiceName : ""; }

void QSK_Get_ServiceVersionTable(QSKSequence<std::string>& table) {
  table.reset();
  table.append(std::string(kServiceName) + "=1.0");
}
