// QSKFactory_22_9: the kernel's base of a component's service factory. It
// publishes itself with the kernel's publisher and hands itself, as factory
// access, to every object it creates.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "qsk/export.h"
#include "qsk/framework_interfaces.h"

class QSK_KERNEL_API QSKFactory_22_9 : public QSKIServiceFactoryInterface,
                                       public QSKIFactoryAccess,
                                       public QSKIDisposable {
 public:
  // Publishes the factory for `serviceName` with `publisher`, which then holds
  // the factory's only reference. `typeCodeText` describes the service in the
  // kernel's type-code text format. `shared` false creates a new object for
  // every request; true serves one object to all.
  QSKFactory_22_9(QSKSmartPointer<QSKIServicePublisherInterface>& publisher,
                  const std::string& serviceName, bool shared, const std::string& majorVersion,
                  const std::string& minorVersion, const std::string& typeCodeText);

  void addReference() override;
  void releaseReference(QSKIDisposable** dispose) override;
  std::int32_t getInterface(const QSKUUID& id, void** out) override;
  // "<service>:QSKFactory"; a component's factory names itself.
  std::string getImplementationName() override;
  std::int64_t getInstanceID() override;

  // Creates the object with create(); a failed result when the factory is
  // orphaned, the name is not the factory's, or create() returns null.
  QSKResult_22_9 getServiceInstance(const std::string& serviceName,
                                    QSKSmartPointer<QSKIServiceProviderInterface>& provider,
                                    QSKIService& out) override;
  void orphanFactory() override;
  bool checkServiceUnpublish() override;
  ~QSKFactory_22_9() override;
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
  QSKIService sharedInstance_;
};
