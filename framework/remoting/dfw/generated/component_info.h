// The component-information table that QSK_Comp_Info and the service
// information of every service object answer from.
#pragma once

#include <string>
#include <string_view>

namespace QSK::Framework::Remoting::generated {

// The value of `key` in the component-information table, compared exactly
// (length, then bytes); the empty text for a key the table does not hold.
// "?" lists the keys, without "VersionNumbers". Thread-safe.
std::string component_info(std::string_view key);

// The component-information text, built from the table when the library is
// loaded and held until it is unloaded, for whoever inspects the loaded
// image; the component's operations do not read it.
const std::string& component_info_text();

}  // namespace QSK::Framework::Remoting::generated
