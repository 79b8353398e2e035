// A component for the tool tests that serves the reader service with reads
// that raise, as a read does when a framework service fails under it: a
// framework exception from read_rsm, read_sdc and read_ncc, and a value of no
// exception type from read_dsc. The framework environment entry
// "RaisingComponentServiceName", read when the component is initialised,
// publishes the service under another name instead.
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/component_entry_points.h"
#include "qsk/environment.h"
#include "qsk/exception.h"
#include "qsk/factory.h"
#include "qsk/service_access.h"

namespace {

using QSK::Framework::Remoting::kDfwConfigReaderServiceName;
using QSK::Framework::Remoting::NodeClassInfo;
using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;
using QSK::Framework::Remoting::RKPathInfo;
using QSK::Framework::Remoting::RSMService;
using QSK::Framework::Remoting::SDAddrInfo;

constexpr QSKUUID kServiceId{{0x7E, 0x57, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03}};

[[noreturn]] void raise(const char* operation) {
  throw QSKSystemException_22(1, std::string(operation) + " raised on purpose", false);
}

class RaisingReader final : public QSKServiceAccess_22_9, public QSKIDfwConfigReaderInterface {
 public:
  explicit RaisingReader(QSKIFactoryAccess* access) : QSKServiceAccess_22_9(access, true) {}

  // Both views share the base's reference count and identity.
  void addReference() override { QSKServiceAccess_22_9::addReference(); }
  void releaseReference(QSKIDisposable** dispose) override {
    QSKServiceAccess_22_9::releaseReference(dispose);
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    if (id == QSKIDfwConfigReaderInterface::kInterfaceId) {
      *out = static_cast<QSKIDfwConfigReaderInterface*>(this);
      return 0;
    }
    return QSKServiceAccess_22_9::getInterface(id, out);
  }
  std::string getImplementationName() override {
    return std::string(kDfwConfigReaderServiceName) + ":RaisingReader";
  }
  std::int64_t getInstanceID() override { return QSKServiceAccess_22_9::getInstanceID(); }

  QSKResult_22_9 read_rsm(icu::UnicodeString&, QSKSequence<RSMService>&) override {
    raise("read_rsm");
  }
  QSKResult_22_9 read_dsc(icu::UnicodeString&, QSKSequence<SDAddrInfo>&) override { throw 42; }
  QSKResult_22_9 read_sdc(icu::UnicodeString&, QSKSequence<RKPathInfo>&) override {
    raise("read_sdc");
  }
  QSKResult_22_9 read_ncc(icu::UnicodeString&, QSKSequence<NodeClassInfo>&) override {
    raise("read_ncc");
  }
};

class RaisingReaderFactory final : public QSKFactory_22_9 {
 public:
  RaisingReaderFactory(QSKSmartPointer<QSKIServicePublisherInterface>& publisher,
                       const std::string& serviceName)
      : QSKFactory_22_9(
            publisher, serviceName, false, "22", "9",
            QSK::Kernel::encodeServiceTypeCode({kServiceId, serviceName, 22, 9, 4, 0})) {}

  QSKIServiceInterface* create(QSKIFactoryAccess* access) override {
    return static_cast<QSKIServiceAccess*>(new RaisingReader(access));
  }
};

}  // namespace

std::int32_t QSK_Comp_Init(QSKSmartPointer<QSKIServicePublisherInterface>& publisher) {
  const std::string name = getQSKEnvValue_22_9("RaisingComponentServiceName");
  new RaisingReaderFactory(publisher, name.empty() ? kDfwConfigReaderServiceName : name);
  return 0;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the entry point's signature
std::string QSK_Comp_Info(std::string) { return {}; }

void QSK_Get_ServiceVersionTable(QSKSequence<std::string>& table) { table.reset(); }
