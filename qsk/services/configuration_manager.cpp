// The configuration manager: a registry of configuration objects by name.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "configuration_object.h"
#include "qsk/string_utility.h"
#include "service_support.h"
#include "standard_service_objects.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationManagerInterface;

class ConfigurationManager final : public ServiceObject<QSKIConfigurationManagerInterface> {
 public:
  explicit ConfigurationManager(std::uint64_t maxFileBytes)
      : ServiceObject("QSK.Framework.ConfigurationManager:ConfigurationManager"),
        settings_(std::make_shared<ConfigurationSettings>(maxFileBytes)) {}

  QSKResult_22_9 getConfiguration(
      const icu::UnicodeString& name,
      QSKSmartPointer<QSKIConfigurationInterface>& configuration) override {
    configuration.release();
    std::string key = utf8(name);
    std::lock_guard lock(mutex_);
    auto found = configurations_.find(key);
    if (found == configurations_.end()) {
      auto made = newConfiguration(key, settings_);
      found = configurations_.emplace(std::move(key), std::move(made)).first;
    }
    configuration.assignInterface(found->second.get(), true);
    return QSKResult_22_9();
  }

  QSKResult_22_9 dropConfiguration(const icu::UnicodeString& name) override {
    const std::string key = utf8(name);
    // The object is let go of outside the lock: its last release may run
    // arbitrary destruction.
    QSKSmartPointer<QSKIConfigurationInterface> dropped;
    {
      std::lock_guard lock(mutex_);
      const auto found = configurations_.find(key);
      if (found == configurations_.end()) {
        return failure(configurationTable(), kNotRegistered, {excerpt(key)});
      }
      dropped = std::move(found->second);
      configurations_.erase(found);
    }
    return QSKResult_22_9();
  }

 private:
  ~ConfigurationManager() override = default;

  static std::string utf8(const icu::UnicodeString& text) {
    return QSK::StringUtility::baseStringUtilityInstance_22_9().stringFromUString(text, true);
  }

  const std::shared_ptr<ConfigurationSettings> settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, QSKSmartPointer<QSKIConfigurationInterface>>
      configurations_;  // guarded by mutex_
};

}  // namespace

QSKIService newConfigurationManager(std::uint64_t maxFileBytes) {
  return QSKIService::adopt(
      static_cast<QSKIServiceAccess*>(new ConfigurationManager(maxFileBytes)));
}

}  // namespace QSK::Services::detail
