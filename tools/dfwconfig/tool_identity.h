// The tool's name and version, as documents and logs name their producer.
#pragma once

#include <string_view>

namespace QSK::Tools::DfwConfig {

inline constexpr std::string_view kToolName = "dfwconfig";
// The product's version ("22.9.0"), set by the build.
inline constexpr std::string_view kToolVersion = DFWCONFIG_VERSION;

}  // namespace QSK::Tools::DfwConfig
