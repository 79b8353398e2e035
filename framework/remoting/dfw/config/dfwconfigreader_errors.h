// The codes of the component's message table "DfwConfigReaderErrors"; the
// comments name the texts each code's message carries, in order.
#pragma once

#include <cstdint>

namespace QSK::Framework::Remoting {

enum DfwConfigReaderError : std::int32_t {
  kInitializationFailed = 100,
  kFileNotFound = 102,        // file name as resolved
  kNotExecutionType = 105,    // file, group
  kMisplacedGroup = 106,      // file, group, parent (or parent, grandparent)
  kNoRsmGroup = 107,          // file
  kRsmErrors = 108,           // error count, file
  kDscNotTwoAddresses = 110,  // path, value
  kDscBadAddress = 111,       // path, value
  kDscUnresolvable = 112,     // path, record text
  kNoFileSpecified = 113,
};

inline constexpr const char* kMessageTableName = "DfwConfigReaderErrors";

}  // namespace QSK::Framework::Remoting
