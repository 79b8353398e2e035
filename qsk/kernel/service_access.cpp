/*
 * Implements a reference-counted kernel object that finds services by name. A request goes first
 * to the providers added to the object, the latest one first, and then to the provider its factory
 * access supplies. Counting and deletion are separate steps: the release that brings the count to
 * 0 hands the object out as a disposable, and the caller then deletes it through dispose. Weak
 * references hold the shared WeakState instead of the object, so they can outlive it. An object
 * built without a factory access still works, but serves just what added providers offer.
 */
#include "qsk/service_access.h"

#include "qsk/kernel/instance_id.h"
#include "qsk/kernel/kernel_errors.h"

// What weak references share with their object. The object's destructor
// clears `object` first thing, under the mutex; a resolve holds the mutex
// while it touches the object, so the object's memory is still there.
struct QSKServiceAccess_22_9::WeakState {
  // A weak reference: a small reference-counted object of its own.
  class Reference;

  std::mutex mutex;
  // Not an owning pointer, and read or changed under `mutex` once the object is built.
  QSKServiceAccess_22_9* object;

  explicit WeakState(QSKServiceAccess_22_9* target) : object(target) {}

  // A handle on the object (adds a reference) while its count is above 0:
  // an object whose count reached 0 is on its way out and stays so.
  QSKIService resolve() {
    std::lock_guard lock(mutex);
    if (object == nullptr) return QSKIService();
    std::int32_t count = object->references_.load(std::memory_order_relaxed);
    while (count > 0) {
      // A failed exchange, spurious ones included, reloads `count`, so the loop tests it against 0
      // again. A plain increment could raise 0 to 1 and hand out an object already due for
      // disposal.
      if (object->references_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
        // The exchange has already added the reference, for example from 1 to 2, so the handle
        // adopts it instead of adding another.
        return QSKIService::adopt(object->serviceAccessPointer_);
      }
    }
    return QSKIService();
  }
};

class QSKServiceAccess_22_9::WeakState::Reference final : public QSKIWeakReferenceInterface,
                                                          public QSKIDisposable {
 public:
  explicit Reference(std::shared_ptr<WeakState> state)
      : state_(std::move(state)), instanceId_(QSK::Kernel::nextInstanceId()) {}

  void addReference() override { references_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes nothing itself. The release that finds the count at 1 hands out `this`, and a later
  // dispose frees it; an earlier one writes null, so a stale value in `*dispose` cannot trigger a
  // disposal.
  void releaseReference(QSKIDisposable** dispose) override {
    const bool last = references_.fetch_sub(1, std::memory_order_acq_rel) == 1;
    if (dispose != nullptr) *dispose = last ? this : nullptr;
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    // The casts matter because `out` is untyped: with two base classes, the address of the wanted
    // interface can differ from `this`. No reference is added for the caller.
    if (id == QSKIServiceInterfaceId::kInterfaceId) {
      *out = static_cast<QSKIServiceInterface*>(this);
    } else if (id == QSKIWeakReferenceInterface::kInterfaceId) {
      *out = static_cast<QSKIWeakReferenceInterface*>(this);
    } else {
      return 1;
    }
    return 0;
  }
  std::string getImplementationName() override { return "QSK.Kernel:WeakReference"; }
  std::int64_t getInstanceID() override { return instanceId_; }

  QSKIService resolve() override { return state_->resolve(); }

  void dispose() override { delete this; }

 private:
  // Private, so a Reference cannot live on the stack and goes through dispose.
  ~Reference() = default;

  // Starts with the creator's reference, which getWeakReference passes on by adopting it.
  std::atomic<std::int32_t> references_{1};
  std::shared_ptr<WeakState> state_;
  std::int64_t instanceId_;
};

QSKServiceAccess_22_9::QSKServiceAccess_22_9(QSKIFactoryAccess* access, bool countInstance)
    : instanceId_(QSK::Kernel::nextInstanceId()),
      access_(access),
      countInstance_(countInstance && access != nullptr),
      weak_(std::make_shared<WeakState>(this)) {
  if (access_ == nullptr) return;
  access_->addReference();
  if (countInstance_) access_->noteObjectCreated();
}

QSKServiceAccess_22_9::~QSKServiceAccess_22_9() {
  {
    std::lock_guard lock(weak_->mutex);
    weak_->object = nullptr;
  }
  // Must come before the release below, which may drop the last reference to the access.
  if (countInstance_) access_->noteObjectDestroyed();
  qskRelease(access_);
}

void QSKServiceAccess_22_9::addReference() { references_.fetch_add(1, std::memory_order_relaxed); }

void QSKServiceAccess_22_9::releaseReference(QSKIDisposable** dispose) {
  // fetch_sub returns the count before the subtraction, so 1 means that it is now 0. The
  // acquire-release order makes writes from other threads' earlier releases visible to the one
  // that disposes.
  const bool last = references_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  if (dispose != nullptr) *dispose = last ? this : nullptr;
}

// Adds no reference to what it returns. For an unknown id it returns 1 and leaves `*out` as it
// was.
std::int32_t QSKServiceAccess_22_9::getInterface(const QSKUUID& id, void** out) {
  if (id == QSKIServiceInterfaceId::kInterfaceId) {
    *out = static_cast<QSKIServiceInterface*>(serviceAccessPointer_);
  } else if (id == QSKIServiceAccess::kInterfaceId) {
    *out = serviceAccessPointer_;
  } else if (id == QSKIWeakReferenceSupportInterface::kInterfaceId) {
    *out = static_cast<QSKIWeakReferenceSupportInterface*>(this);
  } else {
    return 1;
  }
  return 0;
}

std::string QSKServiceAccess_22_9::getImplementationName() {
  return "QSK.Kernel:QSKServiceAccess_22_9";
}

std::int64_t QSKServiceAccess_22_9::getInstanceID() { return instanceId_; }

QSKIService QSKServiceAccess_22_9::getService(const std::string& name, QSKResult_22_9& result) {
  // Qualified: a derived service's own attribute handling must not apply to
  // requests without attributes.
  return QSKServiceAccess_22_9::getService(name, std::string(), result);
}

QSKIService QSKServiceAccess_22_9::getService(const std::string& name,
                                              const std::string& attributes,
                                              QSKResult_22_9& result) {
  // Counts failed requests too. The other overloads end up here, so a request is counted once
  // whichever one is called.
  requests_.fetch_add(1, std::memory_order_relaxed);
  // A snapshot, so that no lock is held while a provider runs (it may well
  // come back to this object).
  std::vector<QSKIServiceProviderInterface*> providers;
  {
    std::lock_guard lock(providersMutex_);
    providers.reserve(extraProviders_.size());
    // Providers are appended at the back, so walking backwards asks the newest first: after adding
    // A and then B, the order is B, A, then the object's own provider.
    for (auto it = extraProviders_.rbegin(); it != extraProviders_.rend(); ++it) {
      (*it)->addReference();
      providers.push_back(it->get());
    }
  }
  QSKIService handle;
  for (QSKIServiceProviderInterface* provider : providers) {
    // No break after a hit: the remaining providers still have to give back the reference taken
    // for the snapshot.
    if (handle.isNull()) handle = provider->getServiceInstance(name, attributes, result);
    qskRelease(provider);
  }
  if (!handle.isNull()) return handle;

  QSKSmartPointer<QSKIServiceProviderInterface> provider = getQSKIServiceProvider();
  if (provider.isNull()) {
    // Set here just for a missing provider; otherwise the provider called below receives `result`
    // itself.
    result = QSK::Kernel::kernelError(QSK::Kernel::kServiceNotFound, {name});
    return QSKIService();
  }
  return provider->getServiceInstance(name, attributes, result);
}

QSKIService QSKServiceAccess_22_9::getService(const std::string& name,
                                              const std::string& attributes) {
  // The caller learns of a failure through the null handle alone.
  QSKResult_22_9 ignored;
  return QSKServiceAccess_22_9::getService(name, attributes, ignored);
}

QSKIService QSKServiceAccess_22_9::getQSKIService() {
  QSKIService handle;
  handle.assignInterface(serviceAccessPointer_);
  return handle;
}

QSKSmartPointer<QSKIServiceProviderInterface> QSKServiceAccess_22_9::getQSKIServiceProvider() {
  if (access_ == nullptr) return {};
  return access_->getServiceProvider();
}

QSKSmartPointer<QSKIServicePublisherInterface> QSKServiceAccess_22_9::getQSKIServicePublisher() {
  if (access_ == nullptr) return {};
  return access_->getServicePublisher();
}

QSKSmartPointer<QSKIServiceFactoryInterface> QSKServiceAccess_22_9::getQSKIServiceFactory() {
  if (access_ == nullptr) return {};
  return access_->getServiceFactory();
}

std::int64_t QSKServiceAccess_22_9::getServiceRequestCount() {
  return requests_.load(std::memory_order_relaxed);
}

QSKIServiceAccess* QSKServiceAccess_22_9::getServiceAccessObject() { return serviceAccessPointer_; }

void QSKServiceAccess_22_9::addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface> provider) {
  // Keeps null out of the list, whose entries getService dereferences without a check.
  if (provider.isNull()) return;
  std::lock_guard lock(providersMutex_);
  extraProviders_.push_back(std::move(provider));
}

std::int32_t QSKServiceAccess_22_9::compareReferenceCount(std::int32_t count) {
  // A momentary value: another thread may change the count before the caller acts on the answer.
  // With two references, comparing against 1 gives 1.
  const std::int32_t references = references_.load(std::memory_order_acquire);
  return references < count ? -1 : (references > count ? 1 : 0);
}

// The stand-in kernel keeps no object tracker; there is nothing to register
// with, which is not a failure of the object.
QSKResult_22_9 QSKServiceAccess_22_9::trackObject() { return QSKResult_22_9(); }

QSKSmartPointer<QSKIWeakReferenceInterface> QSKServiceAccess_22_9::getWeakReference() {
  // Each call makes a new Reference with its own count and instance id, and leaves the object's
  // count alone.
  return QSKSmartPointer<QSKIWeakReferenceInterface>::adopt(new WeakState::Reference(weak_));
}

void QSKServiceAccess_22_9::dispose() { delete this; }
