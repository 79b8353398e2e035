// The texts of the records that the reads hand over. A caller keeps its
// records as long as it likes, so each text gets exactly the capacity it
// needs: assigning to a string that has to grow rounds its capacity up to
// twice the old one at least (for a million RSM service names of 16 to 30
// bytes, 16 MiB that nothing uses).
#pragma once

#include <string>
#include <string_view>

namespace QSK::Framework::Remoting {

inline void assign_record_text(std::string& text, std::string_view value) {
  if (value.size() <= text.capacity()) {
    text.assign(value);
  } else {
    text = std::string(value);
  }
}

}  // namespace QSK::Framework::Remoting
