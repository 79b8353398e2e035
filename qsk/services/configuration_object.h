// Configuration objects: the entries of one configuration file, loaded with
// the XML syntax (xml_configuration.h) and looked up by name.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "qsk/services/configuration.h"
#include "qsk/smart_pointer.h"

namespace QSK::Services::detail {

// The framework environment entry that overrides the size limit of
// configuration files for each load: a decimal byte count (digits only, below
// 2^64); any other value refuses the load (kBadSetting), so that an
// operator's limit is never silently replaced by the default. Empty: none.
inline constexpr const char* kMaxFileBytesKey = QSK::Framework::kConfigMaxFileBytesKey;

// Codes of the message table "QSKConfigurationErrors".
enum ConfigurationError : std::int32_t {
  kBadLoadArgument = 1,  // %1 path, %2 problem
  kFileRefused = 2,      // %1 path, %2 reason
  kSyntaxError = 3,      // %1 path, %2 line, %3 column, %4 problem
  kNoEntry = 4,          // %1 entry, %2 configuration
  kNotInteger = 5,       // %1 entry, %2 configuration, %3 value
  kNoValue = 6,          // %1 entry, %2 configuration
  kNotSingle = 7,        // %1 entry, %2 configuration, %3 number of values
  kNotList = 8,          // %1 entry, %2 configuration
  kNotRegistered = 9,    // %1 configuration
  kNoPositions = 10,     // %1 path, %2 reason
  kBadSetting = 11,      // %1 path, %2 setting, %3 its value
};
// The identifier of "QSKConfigurationErrors" (registered on first use).
std::uint32_t configurationTable();

// What a configuration manager shares with the configurations it made.
struct ConfigurationSettings {
  explicit ConfigurationSettings(std::uint64_t limit) : maxFileBytes(limit) {}

  const std::uint64_t maxFileBytes;  // unless the framework environment says otherwise
  std::atomic<std::uint64_t> loads{0};
};

class ConfigurationContent;

// What the manager registers under one name: the content last loaded under
// it. Contents are never changed once published, so a configuration object
// reads its own snapshot without a lock.
struct RegisteredConfiguration {
  explicit RegisteredConfiguration(std::string configurationName)
      : name(std::move(configurationName)) {}

  const std::string name;
  std::mutex mutex;
  std::shared_ptr<const ConfigurationContent> content;  // guarded by mutex; null: empty
};

// A new configuration object on `registered` (the caller holds its only
// reference). It starts with the content registered now; its loads publish
// their content there, while its lookups keep to what it loaded itself, so
// that two holders loading under one name at the same time never mix
// their entries.
QSKSmartPointer<QSK::Framework::QSKIConfigurationInterface> newConfiguration(
    std::shared_ptr<RegisteredConfiguration> registered,
    std::shared_ptr<ConfigurationSettings> settings);

}  // namespace QSK::Services::detail
