// The kernel: loads component libraries with the platform loader, takes their
// factories through its publisher and serves service requests by name, from
// the published factories and from framework services registered with it.
// While it exists it is the process's kernel access.
//
// Thread-safe, except that loading and unloading must not race with requests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "qsk/export.h"
#include "qsk/framework_interfaces.h"
#include "qsk/result.h"
#include "qsk/sequence.h"

namespace QSK::Kernel {

// Codes of the kernel's message table "QSKKernelErrors".
enum KernelError : std::int32_t {
  kServiceNotFound = 1,       // %1 service name
  kComponentNotLoadable = 2,  // %1 path, %2 the loader's reason
  kEntryPointMissing = 3,     // %1 path, %2 entry point
  kComponentBusy = 4,         // %1 path: service objects are still alive
  kFactoryRefused = 5,        // %1 service name, %2 reason
  kFactoryFailed = 6,         // %1 service name: no object could be created
  kNoLogger = 7,              // no logger service registered
  kNoComponent = 8,           // no component is loaded
  kHostGone = 9,              // %1 service name: requested after the host was destroyed
};

class QSK_KERNEL_API ComponentHost {
 public:
  // Makes a new service handle for one request (one reference, the
  // caller's); an empty handle and a failed result refuse it.
  using ServiceCreator =
      std::function<QSKIService(const std::string& attributes, QSKResult_22_9& result)>;

  // REQUIRES: no other ComponentHost exists in the process.
  ComponentHost();
  // Lets go of the component, of every factory published with the host and
  // of the registered services, then stops being the kernel access. While
  // objects of a factory are alive, the library stays loaded (it is never
  // unloaded then) and the kernel object they reach stays alive until the
  // last of them is released: their service requests fail with kHostGone,
  // so their operations fail with a result instead of reaching a dead host.
  ~ComponentHost();
  ComponentHost(const ComponentHost&) = delete;
  ComponentHost& operator=(const ComponentHost&) = delete;

  // Serves `name` with `creator` from now on, in place of any earlier
  // registration or published factory of that name. The logger is the
  // service "QSK.Framework.Logger".
  void registerService(const std::string& name, ServiceCreator creator);
  void unregisterService(const std::string& name);

  // Loads the component library at `path`, resolves its entry points
  // QSK_Comp_Init, QSK_Comp_Info and QSK_Get_ServiceVersionTable (see
  // qsk/component_entry_points.h) and calls QSK_Comp_Init with the publisher.
  // A failed result names the path and the loader's reason
  // (kComponentNotLoadable), the missing entry point (kEntryPointMissing), or
  // the first factory the publisher refused (kFactoryRefused); after a
  // failure no component is loaded. A loaded component is refused too.
  QSKResult_22_9 loadComponent(const std::string& path);
  // Lets go of the component's factories and unloads it. Fails (and keeps
  // the component) while objects of its factories are alive.
  QSKResult_22_9 unloadComponent();
  bool hasComponent() const;

  // QSK_Comp_Info of the loaded component; empty without one.
  std::string componentInfo(const std::string& key) const;
  // QSK_Get_ServiceVersionTable of the loaded component, called on `table`.
  void serviceVersionTable(QSKSequence<std::string>& table) const;

  // A handle on the service `name`: a registered framework service first,
  // then a published factory. On a refusal the handle is empty and `result`
  // failed (code kServiceNotFound).
  QSKIService getService(const std::string& name, const std::string& attributes,
                         QSKResult_22_9& result);
  // The host as service provider (adds a reference), for factory accesses
  // that a host program or a test builds itself.
  QSKSmartPointer<QSKIServiceProviderInterface> serviceProvider();
  // The names of the published services, in order of publication.
  QSKSequence<std::string> publishedServices() const;

 private:
  struct Impl;
  // Reference-counted: the host holds one reference, and so does every
  // factory published with it (through its publisher).
  Impl* impl_;
};

}  // namespace QSK::Kernel
