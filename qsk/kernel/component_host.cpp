/*
 * Runs one component library at a time and answers service requests by name, first from creators
 * registered with the host and then from factories the component has published. Loading finds the
 * entry points, stores the component, runs its init function, which publishes factories back into
 * the host, and undoes everything if any step fails. The shared state sits in a reference-counted
 * object behind one mutex, so handles given out can outlive the host. Creators and the factories'
 * service calls run without that mutex, because they may request services themselves. Teardown
 * lets go of the factories before the library that holds their code.
 */
#include "qsk/component_host.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "qsk/component_entry_points.h"
#include "qsk/factory.h"
#include "qsk/kernel/instance_id.h"
#include "qsk/kernel/kernel_errors.h"
#include "qsk/kernel_access.h"
#include "qsk/services/logger.h"

namespace QSK::Kernel {
namespace {

using QSK::Framework::Logger::kLoggerService;

// Copying or moving an entry does not touch the reference count; the reference belongs to
// whichever list holds the entry and is given back in dropComponent. A refused factory is listed
// too, with `accepted` false: it serves no request, but busy() still asks it for live objects.
struct PublishedFactory {
  std::string serviceName;
  QSKIServiceFactoryInterface* factory;  // holds one reference
  bool accepted;
};

// `info` and `versionTable` point into `library` and are valid only while it stays loaded.
struct LoadedComponent {
  std::string path;
  std::unique_ptr<Platform::DynamicLibrary> library;
  CompInfoFunction info = nullptr;
  ServiceVersionTableFunction versionTable = nullptr;
};

}  // namespace

// The kernel object that components and service objects see. Its host holds
// one reference and every published factory another (its publisher), so it
// outlives its host while objects of the component are alive; once the host
// is gone (`gone`) it serves nothing.
struct ComponentHost::Impl final : public QSKIServicePublisherInterface,
                                   public QSKIServiceProviderInterface,
                                   public QSK::Framework::QSKIKernelAccessInterface,
                                   public QSKIDisposable {
  // Guards the services, the factories, the publication failure and the component. It is not
  // recursive, so methods that lock it, such as judge and getService, must be called without it.
  mutable std::mutex mutex;
  std::map<std::string, ServiceCreator> services;
  std::vector<PublishedFactory> factories;
  // The first refusal of a publication since loadComponent began.
  QSKResult_22_9 publishFailure;
  std::unique_ptr<LoadedComponent> component;
  bool gone = false;  // guarded by mutex
  // The initial 1 is the host's own reference, given back at the end of ~ComponentHost.
  std::atomic<std::int32_t> references{1};
  const std::int64_t instanceId = nextInstanceId();

  void addReference() override { references.fetch_add(1, std::memory_order_relaxed); }
  // The last release does not delete the object but hands it to the caller through `dispose`, to
  // be ended with dispose(); an earlier release stores null there. With two references, the first
  // call gives null and the second gives `this`.
  void releaseReference(QSKIDisposable** dispose) override {
    const bool last = references.fetch_sub(1, std::memory_order_acq_rel) == 1;
    if (dispose != nullptr) *dispose = last ? this : nullptr;
  }
  void dispose() override { delete this; }
  // Adds no reference; the narrowing handle does that itself. An unknown identifier returns 1 and
  // leaves `*out` untouched.
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    // The common base is reached by way of the publisher interface, since more than one base
    // carries it and a direct cast would be ambiguous. Taking the same route each time also gives
    // the same address for each query.
    if (id == QSKIServiceInterfaceId::kInterfaceId) {
      *out = static_cast<QSKIServiceInterface*>(static_cast<QSKIServicePublisherInterface*>(this));
    } else if (id == QSKIServicePublisherInterface::kInterfaceId) {
      *out = static_cast<QSKIServicePublisherInterface*>(this);
    } else if (id == QSKIServiceProviderInterface::kInterfaceId) {
      *out = static_cast<QSKIServiceProviderInterface*>(this);
    } else if (id == QSK::Framework::QSKIKernelAccessInterface::kInterfaceId) {
      *out = static_cast<QSK::Framework::QSKIKernelAccessInterface*>(this);
    } else {
      return 1;
    }
    return 0;
  }
  std::string getImplementationName() override { return "QSK.Kernel:ComponentHost"; }
  std::int64_t getInstanceID() override { return instanceId; }

  QSKResult_22_9 publishFactory(QSKIServiceFactoryInterface* factory,
                                const std::string& serviceName,
                                const std::string& typeCodeText) override {
    if (factory == nullptr) {
      return kernelError(kFactoryRefused, {serviceName, "there is no factory"});
    }
    // judge takes the mutex itself, so it has to finish before the lock below.
    QSKResult_22_9 verdict = judge(serviceName, typeCodeText);
    std::lock_guard lock(mutex);
    if (gone) return kernelError(kHostGone, {serviceName});
    factory->addReference();
    factories.push_back(PublishedFactory{serviceName, factory, verdict.ok()});
    // Only the first refusal is kept. loadComponent reads it after the init function returns, so a
    // component that ignores the verdict still fails to load.
    if (!verdict.ok() && publishFailure.ok()) publishFailure = verdict;
    return verdict;
  }

  QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() override {
    return QSKSmartPointer<QSKIServiceProviderInterface>::wrap(this);
  }

  QSKIService getServiceInstance(const std::string& name, const std::string& attributes,
                                 QSKResult_22_9& result) override {
    return getService(name, attributes, result);
  }

  QSKSmartPointer<QSKIServicePublisherInterface> getServicePublisher() override {
    return QSKSmartPointer<QSKIServicePublisherInterface>::wrap(this);
  }

  // Asks only the registered services, so a logger published by the component is not found here.
  // Whatever the cause, a missing service, a failed creator or an object without the logger
  // interface, the caller gets kNoLogger. REQUIRES: `logger` is empty, as narrowing overwrites it
  // without a release.
  QSKResult_22_9 getLogger(
      QSKSmartPointer<QSK::Framework::Logger::QSKILoggerInterface>& logger) override {
    QSKResult_22_9 result;
    bool registered = false;
    const QSKIService handle =
        getRegisteredService(kLoggerService, std::string(), result, registered);
    logger.assignInterface(handle.getRaw(), false);
    if (logger.isNull()) return kernelError(kNoLogger, {});
    return QSKResult_22_9();
  }

  // Why a publication is refused, or success.
  QSKResult_22_9 judge(const std::string& serviceName, const std::string& typeCodeText) {
    ServiceTypeCode code;
    std::string reason;
    if (!decodeServiceTypeCode(typeCodeText, code, reason)) {
      return kernelError(kFactoryRefused, {serviceName, reason});
    }
    // The name inside the type-code text must equal the published name exactly.
    if (code.name != serviceName) {
      return kernelError(kFactoryRefused,
                         {serviceName, "the type-code text describes the service " + code.name});
    }
    std::lock_guard lock(mutex);
    for (const PublishedFactory& published : factories) {
      // Refused entries do not count, so a name refused once can still be published by a later,
      // valid call.
      if (published.accepted && published.serviceName == serviceName) {
        return kernelError(kFactoryRefused, {serviceName, "the service is published already"});
      }
    }
    return QSKResult_22_9();
  }

  // The registered service `name`, or (`registered` false) nothing when none
  // is registered. Once the host is gone, every request is answered here,
  // with kHostGone.
  QSKIService getRegisteredService(const std::string& name, const std::string& attributes,
                                   QSKResult_22_9& result, bool& registered) {
    ServiceCreator creator;
    {
      std::lock_guard lock(mutex);
      if (gone) {
        // Reported as registered so that getService stops here and returns kHostGone instead of
        // searching the factories.
        registered = true;
        result = kernelError(kHostGone, {name});
        return QSKIService();
      }
      const auto found = services.find(name);
      registered = found != services.end();
      if (!registered) return QSKIService();
      // A copy, so that the creator stays usable after the lock is dropped even if the name is
      // unregistered or replaced meanwhile.
      creator = found->second;
    }
    // Called without the lock: creating a service may request others.
    result = QSKResult_22_9();
    QSKIService handle = creator(attributes, result);
    // The handle decides the outcome: a service clears any failure the creator reported, an empty
    // handle keeps the creator's own failure, and an empty handle with a success becomes
    // kFactoryFailed.
    if (!handle.isNull()) {
      result = QSKResult_22_9();
    } else if (result.ok()) {
      result = kernelError(kFactoryFailed, {name});
    }
    return handle;
  }

  QSKIService getService(const std::string& name, const std::string& attributes,
                         QSKResult_22_9& result) {
    bool registered = false;
    QSKIService handle = getRegisteredService(name, attributes, result, registered);
    // A registered name hides a published one even when its creator fails; the factory is not
    // tried as a fallback.
    if (registered) return handle;

    QSKIServiceFactoryInterface* factory = nullptr;
    {
      std::lock_guard lock(mutex);
      for (const PublishedFactory& published : factories) {
        if (published.accepted && published.serviceName == name) {
          factory = published.factory;
          // Taken under the lock, so the factory survives until the release below even if the host
          // drops its own reference in between.
          factory->addReference();
          break;
        }
      }
    }
    if (factory == nullptr) {
      result = kernelError(kServiceNotFound, {name});
      return QSKIService();
    }
    QSKSmartPointer<QSKIServiceProviderInterface> provider = getServiceProvider();
    result = factory->getServiceInstance(name, provider, handle);
    qskRelease(factory);
    return handle;
  }

  // Whether objects of a published factory are alive. REQUIRES: `mutex` held.
  bool busy() const {
    // Refused factories are asked as well. With no factory listed the answer is false.
    for (const PublishedFactory& published : factories) {
      if (!published.factory->checkServiceUnpublish()) return true;
    }
    return false;
  }

  // Lets go of every factory (the last release destroys a factory, whose code
  // lives in the library) and then of the library, which stays loaded for
  // good when `keepLibrary`. REQUIRES: no factory has live objects, unless
  // `keepLibrary`.
  void dropComponent(bool keepLibrary = false) {
    // The state is moved out under the lock and let go after it, because factory code runs during
    // the release and could call back into the host.
    std::vector<PublishedFactory> dropped;
    std::unique_ptr<LoadedComponent> unloaded;
    {
      std::lock_guard lock(mutex);
      dropped.swap(factories);
      unloaded = std::move(component);
      publishFailure = QSKResult_22_9();
    }
    if (keepLibrary && unloaded != nullptr) keepLoaded(std::move(unloaded->library));
    // Every factory is orphaned while the host still holds its reference, since the release in the
    // next loop may destroy it.
    for (const PublishedFactory& published : dropped) published.factory->orphanFactory();
    for (const PublishedFactory& published : dropped) qskRelease(published.factory);
    // Comes last, after the factories' code has run. With `keepLibrary` the library has already
    // been moved out, and only the record goes.
    unloaded.reset();
  }

  // Keeps `library` loaded until the process ends: objects of it may still
  // run, and the last of them ends inside its code.
  static void keepLoaded(std::unique_ptr<Platform::DynamicLibrary> library) {
    // Both statics are shared by all hosts in the process, hence a mutex apart from the host's
    // own.
    static std::mutex keptMutex;
    // Never destroyed, so that nothing unloads them at exit either.
    static auto* kept = new std::vector<std::unique_ptr<Platform::DynamicLibrary>>();
    std::lock_guard lock(keptMutex);
    kept->push_back(std::move(library));
  }
};

namespace {

// The kernel access of the live host.
std::atomic<QSK::Framework::QSKIKernelAccessInterface*> liveHost{nullptr};

// The symbol's type cannot be checked: `Function` must match what the library exports under
// `name`. A missing symbol gives null, which loadComponent tests.
template <typename Function>
Function entryPoint(const Platform::DynamicLibrary& library, const char* name) {
  return reinterpret_cast<Function>(library.symbol(name));
}

}  // namespace

ComponentHost::ComponentHost() : impl_(new Impl()) {
  kernelErrorTableId();
  QSK::Framework::QSKIKernelAccessInterface* expected = nullptr;
  // Succeeds only when no host is in the slot. If A is created and then B, A stays the live host;
  // once A is destroyed the slot is null, even though B still exists.
  liveHost.compare_exchange_strong(expected, impl_, std::memory_order_acq_rel);
}

ComponentHost::~ComponentHost() {
  bool busy = false;
  {
    std::lock_guard lock(impl_->mutex);
    busy = impl_->busy();
  }
  // Objects of the component that are still alive run its code: the library
  // stays loaded under them, and their factories go with their last object.
  impl_->dropComponent(busy);
  std::map<std::string, ServiceCreator> services;
  {
    std::lock_guard lock(impl_->mutex);
    // Set in the same locked step that empties the services, so a request finds either its creator
    // or kHostGone, never a host that merely seems to lack the service.
    impl_->gone = true;
    services.swap(impl_->services);
  }
  services.clear();  // outside the lock: a creator's state may release services
  // Clears the slot only if this host filled it; another host's entry stays.
  QSK::Framework::QSKIKernelAccessInterface* expected = impl_;
  liveHost.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  // Gives back the constructor's reference. The object lives on while provider or publisher
  // handles, or orphaned factories, still hold it.
  qskRelease(static_cast<QSKIServicePublisherInterface*>(impl_));
}

// An earlier creator of the same name is replaced; a request already running finishes with its
// copy of the old one.
void ComponentHost::registerService(const std::string& name, ServiceCreator creator) {
  std::lock_guard lock(impl_->mutex);
  impl_->services[name] = std::move(creator);
}

void ComponentHost::unregisterService(const std::string& name) {
  std::lock_guard lock(impl_->mutex);
  impl_->services.erase(name);
}

QSKResult_22_9 ComponentHost::loadComponent(const std::string& path) {
  if (hasComponent()) {
    return kernelError(kComponentNotLoadable, {path, "a component is loaded already"});
  }
  auto loaded = std::make_unique<LoadedComponent>();
  std::string error;
  loaded->library = Platform::DynamicLibrary::open(path, error);
  if (loaded->library == nullptr) return kernelError(kComponentNotLoadable, {path, error});

  const auto init = entryPoint<CompInitFunction>(*loaded->library, kCompInitName);
  loaded->info = entryPoint<CompInfoFunction>(*loaded->library, kCompInfoName);
  loaded->versionTable =
      entryPoint<ServiceVersionTableFunction>(*loaded->library, kServiceVersionTableName);
  // The first missing entry point is the one reported. Returning here closes the library through
  // `loaded`, before the host has stored anything.
  for (const auto& [found, name] :
       {std::pair{init != nullptr, kCompInitName},
        std::pair{loaded->info != nullptr, kCompInfoName},
        std::pair{loaded->versionTable != nullptr, kServiceVersionTableName}}) {
    if (!found) return kernelError(kEntryPointMissing, {path, name});
  }

  loaded->path = path;
  {
    std::lock_guard lock(impl_->mutex);
    // Stored before init runs, so that a failure after some factories were published lets
    // dropComponent release them and the library in the right order.
    impl_->component = std::move(loaded);
    impl_->publishFailure = QSKResult_22_9();
  }
  std::int32_t status = 0;
  QSKResult_22_9 failure;
  {
    QSKSmartPointer<QSKIServicePublisherInterface> publisher = impl_->getServicePublisher();
    // An exception is turned into a failure so that the cleanup below still runs.
    try {
      status = init(publisher);
    } catch (...) {
      failure = kernelError(kComponentNotLoadable, {path, "QSK_Comp_Init raised an exception"});
    }
  }
  if (failure.ok() && status != 0) {
    failure = kernelError(kComponentNotLoadable,
                          {path, "QSK_Comp_Init returned " + std::to_string(status)});
  }
  // The causes rank in order: an exception, then a nonzero status, then the first refused
  // publication.
  if (failure.ok()) {
    std::lock_guard lock(impl_->mutex);
    failure = impl_->publishFailure;
  }
  // A failed load leaves neither component nor factories behind, so another load can follow.
  if (!failure.ok()) impl_->dropComponent();
  return failure;
}

QSKResult_22_9 ComponentHost::unloadComponent() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->component == nullptr) return kernelError(kNoComponent, {});
    // A refusal changes nothing: the component stays loaded and goes on serving.
    if (impl_->busy()) return kernelError(kComponentBusy, {impl_->component->path});
  }
  impl_->dropComponent();
  return QSKResult_22_9();
}

bool ComponentHost::hasComponent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->component != nullptr;
}

std::string ComponentHost::componentInfo(const std::string& key) const {
  CompInfoFunction info = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->component != nullptr) info = impl_->component->info;
  }
  // The component's function runs outside the lock. Without a component the answer is an empty
  // string.
  return info == nullptr ? std::string() : info(key);
}

void ComponentHost::serviceVersionTable(QSKSequence<std::string>& table) const {
  ServiceVersionTableFunction versionTable = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->component != nullptr) versionTable = impl_->component->versionTable;
  }
  // Without a component `table` is left as it was.
  if (versionTable != nullptr) versionTable(table);
}

QSKIService ComponentHost::getService(const std::string& name, const std::string& attributes,
                                      QSKResult_22_9& result) {
  return impl_->getService(name, attributes, result);
}

QSKSmartPointer<QSKIServiceProviderInterface> ComponentHost::serviceProvider() {
  return impl_->getServiceProvider();
}

QSKSequence<std::string> ComponentHost::publishedServices() const {
  QSKSequence<std::string> names;
  std::lock_guard lock(impl_->mutex);
  // Lists names in order of publication, without refused factories and without services registered
  // directly with the host.
  for (const PublishedFactory& published : impl_->factories) {
    if (published.accepted) names.append(published.serviceName);
  }
  return names;
}

}  // namespace QSK::Kernel

QSK::Framework::QSKIKernelAccessInterface* getKernelAccessInterface_22_9() {
  // Null when no host fills the slot. No reference is added; the acquire load pairs with the
  // constructor's exchange, so the caller sees a fully built object.
  return QSK::Kernel::liveHost.load(std::memory_order_acquire);
}
