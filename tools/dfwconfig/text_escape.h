// Control characters made visible, so that no text from a file can start a
// line of its own or steer the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QSK::Tools::DfwConfig {

// Appends `text` to `out` with each C0 control character and DEL written as
// an escape (\n, \t, \r, \xHH); everything else, UTF-8 included, as it is.
void appendEscaped(std::string& out, std::string_view text);
// The number of terminal columns the escape of character `c` takes (2 or 4),
// or 0 when `c` is not a control character.
std::size_t escapeWidth(unsigned char c);

}  // namespace QSK::Tools::DfwConfig
