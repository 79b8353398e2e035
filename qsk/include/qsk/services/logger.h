// The framework logger, service "QSK.Framework.Logger".
#pragma once

#include <cstdint>
#include <string>

#include "qsk/result.h"
#include "qsk/service_interface.h"

namespace QSK::Framework::Logger {

inline constexpr const char* kLoggerService = "QSK.Framework.Logger";

class QSKILoggerInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x57, 0x30, 0xE8, 0xCE, 0x40, 0x4D, 0xC4, 0x9E, 0xED, 0xDD,
                                         0xAF, 0xE1, 0x47, 0x59, 0x6B, 0x8C}};
  static constexpr const char* kInterfaceName = "QSK.Framework.Logger.QSKILogger";

  // Writes one message at `level` (1 error, 2 warning, 3 information,
  // 4 debug) to standard error as the line "<LEVEL> <message>" (ERROR,
  // WARNING, INFO, DEBUG), in one write. Any other level writes nothing and
  // fails (message table "QSKLoggerErrors"). Thread-safe.
  virtual QSKResult_22_9 log(const std::string& message, std::int32_t level) = 0;

 protected:
  ~QSKILoggerInterface() = default;
};

}  // namespace QSK::Framework::Logger
