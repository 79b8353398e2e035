// The tool's own messages on standard error: bad usage, a component that
// cannot be loaded, a read that raised.
#pragma once

#include <string_view>

namespace QSK::Tools::DfwConfig {

// Writes "dfwconfig: ", `message` and a line end to standard error in one
// write. The message's control characters and bytes that are not UTF-8 are
// escaped as the table form shows them, so that no argument or file name
// quoted in it can add a line or steer the terminal.
void reportToolMessage(std::string_view message);

}  // namespace QSK::Tools::DfwConfig
