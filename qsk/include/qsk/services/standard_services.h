// The framework services of this stand-in kernel, registered with a host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qsk/component_host.h"

#if defined(_WIN32)
#define QSK_SERVICES_API __declspec(dllexport)
#else
#define QSK_SERVICES_API __attribute__((visibility("default")))
#endif

namespace QSK::Services {

struct StandardServiceOptions {
  // Directories searched, in order, for message tables ("<name>.msg").
  std::vector<std::string> messageDirectories;
  // Files larger than this are refused by the configuration manager.
  std::uint64_t maxConfigurationFileBytes = std::uint64_t{1} << 30;
  // Register the logger "QSK.Framework.Logger" (writes to standard error).
  bool withLogger = true;
};

// Registers "QSK.Framework.ConfigurationManager", "QSK.Util.SystemUtils",
// "QSK.Util.RegularExpressionFactory", "QSK.Framework.MessageDispatcher" and
// (optionally) "QSK.Framework.Logger" with `host`. Each service is one object
// shared by all requests, kept alive by the handles it gives out.
QSK_SERVICES_API void registerStandardServices(QSK::Kernel::ComponentHost& host,
                                               const StandardServiceOptions& options);

}  // namespace QSK::Services
