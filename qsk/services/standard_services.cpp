#include "qsk/services/standard_services.h"

#include <memory>
#include <utility>

#include "standard_service_objects.h"

namespace QSK::Services {
namespace {

// Serves `name` with the one object held by `service`: every request gets a
// handle of its own (adds a reference). The registration keeps the object
// alive until the host lets go of its creator.
void registerShared(QSK::Kernel::ComponentHost& host, const std::string& name,
                    QSKIService service) {
  auto held = std::make_shared<QSKIService>(std::move(service));
  host.registerService(name, [held](const std::string&, QSKResult_22_9& result) {
    result = QSKResult_22_9();
    QSKIService handle;
    handle.assignInterface(held->getRaw());
    return handle;
  });
}

}  // namespace

void registerStandardServices(QSK::Kernel::ComponentHost& host,
                              const StandardServiceOptions& options) {
  registerShared(host, "QSK.Framework.ConfigurationManager",
                 detail::newConfigurationManager(options.maxConfigurationFileBytes));
  registerShared(host, "QSK.Util.SystemUtils", detail::newSystemUtils());
  registerShared(host, "QSK.Util.RegularExpressionFactory", detail::newRegExpFactory());
  registerShared(host, "QSK.Framework.MessageDispatcher",
                 detail::newMessageDispatcher(options.messageDirectories));
  if (options.withLogger) registerShared(host, "QSK.Framework.Logger", detail::newLogger());
}

}  // namespace QSK::Services
