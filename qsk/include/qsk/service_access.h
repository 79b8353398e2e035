// QSKServiceAccess_22_9: the kernel's base of every service object. Reference
// counting, interface queries, service requests and weak references.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qsk/export.h"
#include "qsk/framework_interfaces.h"

class QSK_KERNEL_API QSKServiceAccess_22_9 : public QSKIServiceAccess,
                                             public QSKIWeakReferenceSupportInterface,
                                             public QSKIDisposable {
 public:
  // Starts with one reference, the creator's. Holds a reference on `access`
  // (which may be null for an object outside any factory) for the object's
  // life. `countInstance` counts the object among the factory's live
  // objects, which keeps its component from being unloaded.
  QSKServiceAccess_22_9(QSKIFactoryAccess* access, bool countInstance);
  QSKServiceAccess_22_9(const QSKServiceAccess_22_9&) = delete;
  QSKServiceAccess_22_9& operator=(const QSKServiceAccess_22_9&) = delete;

  void addReference() override;
  // The last release hands the object out through *dispose.
  void releaseReference(QSKIDisposable** dispose) override;
  // Answers the root interface, QSKIServiceAccess and weak-reference
  // support; status 1 for any other identifier.
  std::int32_t getInterface(const QSKUUID& id, void** out) override;
  std::string getImplementationName() override;
  std::int64_t getInstanceID() override;

  QSKIService getService(const std::string& name, QSKResult_22_9& result) override;
  QSKIService getService(const std::string& name, const std::string& attributes,
                         QSKResult_22_9& result) override;
  QSKIService getService(const std::string& name, const std::string& attributes) override;
  QSKIService getQSKIService() override;
  QSKSmartPointer<QSKIServiceProviderInterface> getQSKIServiceProvider() override;
  QSKSmartPointer<QSKIServicePublisherInterface> getQSKIServicePublisher() override;
  QSKSmartPointer<QSKIServiceFactoryInterface> getQSKIServiceFactory() override;
  std::int64_t getServiceRequestCount() override;
  QSKIServiceAccess* getServiceAccessObject() override;
  void addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface> provider) override;
  std::int32_t compareReferenceCount(std::int32_t count) override;
  QSKResult_22_9 trackObject() override;

  QSKSmartPointer<QSKIWeakReferenceInterface> getWeakReference() override;

  // Deletes the object.
  void dispose() override;
  // Clears weak references and lets go of the factory access.
  virtual ~QSKServiceAccess_22_9();

 protected:
  // The view through which the object's own code requests services; the
  // derived service sets it to its primary view.
  QSKIServiceAccess* serviceAccessPointer_ = this;

 private:
  struct WeakState;
  std::atomic<std::int32_t> references_{1};
  std::int64_t instanceId_;
  std::atomic<std::int64_t> requests_{0};
  QSKIFactoryAccess* access_;
  bool countInstance_;
  std::mutex providersMutex_;
  std::vector<QSKSmartPointer<QSKIServiceProviderInterface>> extraProviders_;
  std::shared_ptr<WeakState> weak_;
};
