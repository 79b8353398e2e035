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
  // Files larger than this are refused by the configuration manager, unless
  // the framework environment entry "QSKConfigMaxFileBytes" holds a decimal
  // byte count when a file is loaded: that count is the limit of the load
  // (any other value refuses the load).
  // A load needs up to about 20 times its file while the file's elements are
  // parsed (a file of nothing but "<a/>"), and a read that returns many
  // records more (RSM files of short service names about 24 times), so the
  // default of 128 MiB bounds a read to about 3 GiB.
  std::uint64_t maxConfigurationFileBytes = std::uint64_t{128} << 20;
  // Register the logger "QSK.Framework.Logger" (writes to standard error).
  bool withLogger = true;
};

// Registers "QSK.Framework.ConfigurationManager", "QSK.Util.SystemUtils",
// "QSK.Util.RegularExpressionFactory", "QSK.Framework.MessageDispatcher" and
// (optionally) "QSK.Framework.Logger" with `host`, in place of earlier
// registrations of those names. Each service is one object shared by all
// requests: every request gets a handle of its own (one reference), and the
// object lives while the host's registration or any handle holds it.
QSK_SERVICES_API void registerStandardServices(QSK::Kernel::ComponentHost& host,
                                               const StandardServiceOptions& options);

}  // namespace QSK::Services
