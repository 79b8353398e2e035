#include "qsk/services/standard_services.h"

#include <memory>
#include <utility>

#include "qsk/services/configuration.h"
#include "qsk/services/logger.h"
#include "qsk/services/messages.h"
#include "qsk/services/regexp.h"
#include "qsk/services/system_utils.h"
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
  registerShared(host, Framework::kConfigurationManagerService,
                 detail::newConfigurationManager(options.maxConfigurationFileBytes));
  registerShared(host, Util::SystemUtils::kSystemUtilsService, detail::newSystemUtils());
  registerShared(host, Util::RegExp::kRegExpFactoryService, detail::newRegExpFactory());
  registerShared(host, Framework::kMessageDispatcherService,
                 detail::newMessageDispatcher(options.messageDirectories));
  if (options.withLogger) {
    registerShared(host, Framework::Logger::kLoggerService, detail::newLogger());
  }
}

}  // namespace QSK::Services
