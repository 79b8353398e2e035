// The logger: one line "<LEVEL> <message>" on standard error per message.
#include "qsk/services/logger.h"

#include <string>

#include "platform/platform.h"
#include "qsk/message_tables.h"
#include "service_support.h"
#include "standard_service_objects.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::Logger::QSKILoggerInterface;

enum LoggerError : std::int32_t {
  kUnknownLevel = 1,  // %1 level
  kWriteFailed = 2,   // no parameter
};

std::uint32_t loggerTable() {
  static const std::uint32_t id = QSK::Messages::registerMessageTable_22_9(
      "QSKLoggerErrors", {{kUnknownLevel, "unknown log level %1 (known: 1 to 4)"},
                          {kWriteFailed, "the message could not be written to standard error"}});
  return id;
}

const char* levelName(std::int32_t level) {
  switch (level) {
    case 1:
      return "ERROR";
    case 2:
      return "WARNING";
    case 3:
      return "INFO";
    case 4:
      return "DEBUG";
    default:
      return nullptr;
  }
}

class Logger final : public ServiceObject<QSKILoggerInterface> {
 public:
  Logger() : ServiceObject("QSK.Framework.Logger:Logger") {}

  // A message of an unknown level is refused, not written under a guessed
  // level.
  QSKResult_22_9 log(const std::string& message, std::int32_t level) override {
    const char* name = levelName(level);
    if (name == nullptr) return failure(loggerTable(), kUnknownLevel, {std::to_string(level)});
    std::string line;
    line.reserve(message.size() + 10);
    line += name;
    line += ' ';
    line += message;
    line += '\n';
    // One write per message keeps lines of concurrent loggers whole.
    if (!QSK::Platform::writeStandardError(line)) return failure(loggerTable(), kWriteFailed, {});
    return QSKResult_22_9();
  }

 private:
  ~Logger() override = default;
};

}  // namespace

QSKIService newLogger() { return QSKIService::adopt(static_cast<QSKIServiceAccess*>(new Logger)); }

}  // namespace QSK::Services::detail
