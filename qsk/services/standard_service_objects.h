// Creators of the standard service objects. Each returns a handle holding the
// new object's only reference; the object lives while handles on it do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qsk/smart_pointer.h"

namespace QSK::Services::detail {

// "QSK.Framework.ConfigurationManager": refuses configuration files larger
// than `maxFileBytes` unless the framework environment says otherwise.
QSKIService newConfigurationManager(std::uint64_t maxFileBytes);
// "QSK.Util.SystemUtils".
QSKIService newSystemUtils();
// "QSK.Util.RegularExpressionFactory".
QSKIService newRegExpFactory();
// "QSK.Framework.MessageDispatcher": finds message tables in
// `messageDirectories`, searched in order.
QSKIService newMessageDispatcher(std::vector<std::string> messageDirectories);
// "QSK.Framework.Logger".
QSKIService newLogger();

}  // namespace QSK::Services::detail
