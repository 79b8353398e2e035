/*
 * Builds the whole line in memory first, so that prefix, escaped message and line end go out in
 * one call.
 */
#include "tools/dfwconfig/tool_message.h"

#include <string>

#include "platform/platform.h"
#include "tools/dfwconfig/text_escape.h"

namespace QSK::Tools::DfwConfig {

void reportToolMessage(std::string_view message) {
  std::string line = "dfwconfig: ";
  appendEscaped(line, message);
  line += '\n';
  QSK::Platform::writeStandardError(line);
}

}  // namespace QSK::Tools::DfwConfig
