// QSKFactory_22_9: the kernel's base of a component's service factory. It
// publishes itself with the kernel's publisher and hands itself, as factory
// access, to every object it creates.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "qsk/export.h"
#include "qsk/framework_interfaces.h"

namespace QSK::Kernel {

// The type-code text of a service, with which a factory describes its service
// to the publisher:
//
//   <32 hex digits: the service identifier, bytes in memory order>
//   <the body, each byte as two hex digits> ";"
//
// all hex digits lower-case. The body, integers little-endian:
//
//   u32 body length in bytes (this field included)
//   u8  kind, 0x0E for a service
//   u32 name length, then the name bytes (the qualified service name)
//   16  identifier bytes, the same as the leading ones
//   u32 major version, u32 minor version, u32 number of operations
//   u8  flags
struct ServiceTypeCode {
  static constexpr std::uint8_t kServiceKind = 0x0E;

  QSKUUID id;
  std::string name;
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t operationCount = 0;
  std::uint8_t flags = 0;
};

// The type-code text of `code`.
QSK_KERNEL_API std::string encodeServiceTypeCode(const ServiceTypeCode& code);
// Reads a type-code text into `code`. A text that is malformed or whose body
// identifier differs from the leading one gives false and the reason in
// `reason`; `code` is then unspecified.
QSK_KERNEL_API bool decodeServiceTypeCode(std::string_view text, ServiceTypeCode& code,
                                          std::string& reason);

}  // namespace QSK::Kernel

class QSK_KERNEL_API QSKFactory_22_9 : public QSKIServiceFactoryInterface,
                                       public QSKIFactoryAccess,
                                       public QSKIDisposable {
 public:
  // Publishes the factory for `serviceName` with `publisher`, which then holds
  // the factory's only reference (a refusal of the publisher is the
  // publisher's to report). `typeCodeText` describes the service in the
  // kernel's type-code text format (QSK::Kernel::ServiceTypeCode). `shared`
  // false creates a new object for every request; true serves one object to
  // all, created at the first request and let go of when the factory is
  // orphaned. REQUIRES: `publisher` is not empty.
  QSKFactory_22_9(QSKSmartPointer<QSKIServicePublisherInterface>& publisher,
                  const std::string& serviceName, bool shared, const std::string& majorVersion,
                  const std::string& minorVersion, const std::string& typeCodeText);

  void addReference() override;
  void releaseReference(QSKIDisposable** dispose) override;
  std::int32_t getInterface(const QSKUUID& id, void** out) override;
  // "<service>:QSKFactory"; a component's factory names itself.
  std::string getImplementationName() override;
  std::int64_t getInstanceID() override;

  // Creates the object with create() (or hands out the shared one) and
  // attaches it to `out`; a failed result and `out` untouched when the
  // factory is orphaned, the name is not the factory's, or create() returns
  // null. `provider` is not used: created objects reach services through the
  // factory's publisher. Thread-safe.
  QSKResult_22_9 getServiceInstance(const std::string& serviceName,
                                    QSKSmartPointer<QSKIServiceProviderInterface>& provider,
                                    QSKIService& out) override;
  // Refuses every later request and lets go of a shared object.
  void orphanFactory() override;
  // True while no counted object of the factory is alive (a shared object
  // that only the factory holds does not count).
  bool checkServiceUnpublish() override;
  ~QSKFactory_22_9() override;
  // "MajorVersion" and "MinorVersion" as given to the constructor; empty for
  // any other key.
  std::string getFactoryAttribute(const std::string& key) override;

  QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() override;
  QSKSmartPointer<QSKIServicePublisherInterface> getServicePublisher() override;
  QSKSmartPointer<QSKIServiceFactoryInterface> getServiceFactory() override;

  void noteObjectCreated() override;
  void noteObjectDestroyed() override;

  void dispose() override;

  const std::string& serviceName() const { return serviceName_; }

 private:
  std::atomic<std::int32_t> references_{0};
  std::atomic<std::int32_t> liveObjects_{0};
  std::atomic<bool> orphaned_{false};
  std::int64_t instanceId_;
  QSKSmartPointer<QSKIServicePublisherInterface> publisher_;
  std::string serviceName_;
  bool shared_;
  std::string majorVersion_;
  std::string minorVersion_;
  std::mutex sharedMutex_;
  QSKIService sharedInstance_;  // guarded by sharedMutex_
};
