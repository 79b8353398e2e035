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
using QSK::StringUtility::utf8;

// Keeps one shared RegisteredConfiguration per name and hands out a new configuration object built
// on it at each request. The mutex guards only the map, so objects are made and dropped content is
// freed outside it.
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
    std::shared_ptr<RegisteredConfiguration> registered;
    {
      std::lock_guard lock(mutex_);
      // For an unknown name operator[] inserts a null pointer, which the next line replaces; a
      // known name keeps its object.
      auto& slot = configurations_[key];
      if (!slot) slot = std::make_shared<RegisteredConfiguration>(key);
      // The shared_ptr is copied while the lock is held, because `slot` refers into the map and
      // another thread may drop the name as soon as the lock is released.
      registered = slot;
    }
    configuration = newConfiguration(std::move(registered), settings_);
    return QSKResult_22_9();
  }

  QSKResult_22_9 dropConfiguration(const icu::UnicodeString& name) override {
    const std::string key = utf8(name);
    // The content is let go of outside the lock: freeing a large one takes
    // a while.
    std::shared_ptr<RegisteredConfiguration> dropped;
    {
      std::lock_guard lock(mutex_);
      const auto found = configurations_.find(key);
      if (found == configurations_.end()) {
        return failure(configurationTable(), kNotRegistered, {excerpt(key)});
      }
      // Moved out first, since erasing the last owner would free the content under the lock.
      // Configurations already handed out hold their own reference.
      dropped = std::move(found->second);
      configurations_.erase(found);
    }
    return QSKResult_22_9();
  }

 private:
  ~ConfigurationManager() override = default;

  // One settings object serves every configuration this manager hands out.
  const std::shared_ptr<ConfigurationSettings> settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<RegisteredConfiguration>>
      configurations_;  // guarded by mutex_
};

}  // namespace

QSKIService newConfigurationManager(std::uint64_t maxFileBytes) {
  return QSKIService::adopt(
      static_cast<QSKIServiceAccess*>(new ConfigurationManager(maxFileBytes)));
}

}  // namespace QSK::Services::detail
