// The kernel's own interfaces: service provision, publishing of factories,
// service access of service objects and weak references.
#pragma once

#include <cstdint>
#include <string>

#include "qsk/result.h"
#include "qsk/service_interface.h"
#include "qsk/smart_pointer.h"
#include "qsk/uuid.h"

class QSKIServiceFactoryInterface;

// The root interface itself, which every framework object answers.
struct QSKIServiceInterfaceId {
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x01}};
  static constexpr const char* kInterfaceName = "QSK.QSKIService";
};

// Serves services by name. Thread-safe.
class QSKIServiceProviderInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x02}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIServiceProvider";

  // A new handle on the service `name` (one reference, the caller's), or an
  // empty handle and a failed `result` when the service is not granted.
  // `attributes` is a comma-separated list of key=value pairs.
  virtual QSKIService getServiceInstance(const std::string& name, const std::string& attributes,
                                         QSKResult_22_9& result) = 0;

 protected:
  ~QSKIServiceProviderInterface() = default;
};

// Takes the factories of loaded components.
class QSKIServicePublisherInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x03}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIServicePublisher";

  // Publishes `factory` under `serviceName`. The publisher adds a reference
  // and keeps it until the component is unloaded, also when it refuses the
  // factory (a failed result: a name already served, or a type-code text
  // that does not describe the service).
  virtual QSKResult_22_9 publishFactory(QSKIServiceFactoryInterface* factory,
                                        const std::string& serviceName,
                                        const std::string& typeCodeText) = 0;
  // The provider through which published services reach other services.
  virtual QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() = 0;

 protected:
  ~QSKIServicePublisherInterface() = default;
};

// What a factory hands to each service object it creates.
class QSKIFactoryAccess : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x04}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIFactoryAccess";

  virtual QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() = 0;
  virtual QSKSmartPointer<QSKIServicePublisherInterface> getServicePublisher() = 0;
  virtual QSKSmartPointer<QSKIServiceFactoryInterface> getServiceFactory() = 0;
  // Live-object accounting: an object counted here keeps its factory's
  // component loaded until it is destroyed.
  virtual void noteObjectCreated() = 0;
  virtual void noteObjectDestroyed() = 0;

 protected:
  ~QSKIFactoryAccess() = default;
};

class QSKIServiceFactoryInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x05}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIServiceFactory";

  // Stores a new service object for `serviceName` in `out` (one reference,
  // the caller's). `provider` is the provider the request came through.
  virtual QSKResult_22_9 getServiceInstance(const std::string& serviceName,
                                            QSKSmartPointer<QSKIServiceProviderInterface>& provider,
                                            QSKIService& out) = 0;
  // The publisher lets go of the factory: no further objects are created.
  virtual void orphanFactory() = 0;
  // True when no object of the factory is alive any longer, so that its
  // component may be unloaded.
  virtual bool checkServiceUnpublish() = 0;
  // Destroys the factory (called when its last reference goes).
  virtual ~QSKIServiceFactoryInterface() = default;
  // A new service object holding one reference (the caller's), or null when
  // memory cannot be obtained.
  virtual QSKIServiceInterface* create(QSKIFactoryAccess* access) = 0;
  // A factory attribute by key ("MajorVersion", "MinorVersion"); empty for
  // any other key.
  virtual std::string getFactoryAttribute(const std::string& key) = 0;
};

class QSKIWeakReferenceInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x06}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIWeakReference";

  // A handle on the object (adds a reference), or an empty handle once the
  // object is gone.
  virtual QSKIService resolve() = 0;

 protected:
  ~QSKIWeakReferenceInterface() = default;
};

class QSKIWeakReferenceSupportInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x07}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIWeakReferenceSupport";

  virtual QSKSmartPointer<QSKIWeakReferenceInterface> getWeakReference() = 0;

 protected:
  ~QSKIWeakReferenceSupportInterface() = default;
};

// Service access of a service object: how the object and the framework reach
// other services on the object's behalf.
class QSKIServiceAccess : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x10, 0x30, 0x00, 0x5A, 0x51, 0x4B, 0x00, 0x01, 0x9A, 0x22,
                                         0x09, 0x00, 0x00, 0x00, 0x00, 0x08}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIServiceAccess";

  // A handle on the service `name`; `result` tells whether it was granted.
  virtual QSKIService getService(const std::string& name, QSKResult_22_9& result) = 0;
  virtual QSKIService getService(const std::string& name, const std::string& attributes,
                                 QSKResult_22_9& result) = 0;
  // As above; an empty handle is the only sign of a refusal.
  virtual QSKIService getService(const std::string& name, const std::string& attributes) = 0;
  // A handle on the object itself (adds a reference).
  virtual QSKIService getQSKIService() = 0;
  virtual QSKSmartPointer<QSKIServiceProviderInterface> getQSKIServiceProvider() = 0;
  virtual QSKSmartPointer<QSKIServicePublisherInterface> getQSKIServicePublisher() = 0;
  virtual QSKSmartPointer<QSKIServiceFactoryInterface> getQSKIServiceFactory() = 0;
  // The number of service requests made through this access so far.
  virtual std::int64_t getServiceRequestCount() = 0;
  // The object itself, as its service access.
  virtual QSKIServiceAccess* getServiceAccessObject() = 0;
  // Adds a provider that later requests try first.
  virtual void addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface> provider) = 0;
  // Negative, zero or positive as the object's reference count is below,
  // equal to or above `count`.
  virtual std::int32_t compareReferenceCount(std::int32_t count) = 0;
  // Registers the object with the kernel's object tracker.
  virtual QSKResult_22_9 trackObject() = 0;

 protected:
  ~QSKIServiceAccess() = default;
};
