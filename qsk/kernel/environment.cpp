/*
 * Keeps settings made by the host in front of the process environment, in one process-wide store
 * behind a single mutex. A single value is taken from the host's entries first and from the
 * process variable otherwise. A list is that single value split at the platform's path separator,
 * followed by the appended entries. Those are stored apart, so they never show in a single-value
 * read and survive a change of the value.
 */
#include "qsk/environment.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace {

struct HostEnvironment {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> values;
  std::map<std::string, std::vector<std::string>, std::less<>> appended;
};

HostEnvironment& hostEnvironment() {
  // Never deleted, so the store can still be used while static objects are being destroyed.
  static HostEnvironment* instance = new HostEnvironment;
  return *instance;
}

}  // namespace

std::string getQSKEnvValue_22_9(std::string_view key) {
  HostEnvironment& env = hostEnvironment();
  {
    std::lock_guard lock(env.mutex);
    const auto found = env.values.find(key);
    // An entry set to the empty string counts as found and hides the process variable.
    if (found != env.values.end()) return found->second;
  }
  return QSK::Platform::environmentVariable(std::string(key)).value_or(std::string());
}

QSKSequence<std::string> getQSKEnv_22_9(std::string_view key) {
  // Has to come before the lock below: this call locks the same mutex, which cannot be locked
  // twice by one thread.
  const std::string value = getQSKEnvValue_22_9(key);
  const char separator = QSK::Platform::pathListSeparator();
  QSKSequence<std::string> list;
  std::size_t start = 0;
  // With ':' as separator, "/a::/b" gives "/a" from 0 to 2, nothing at 3, and "/b" from 4 to 6;
  // start then becomes 7 and ends the loop.
  while (start <= value.size()) {
    std::size_t end = value.find(separator, start);
    if (end == std::string::npos) end = value.size();
    if (end > start) list.append(value.substr(start, end - start));
    start = end + 1;
  }
  HostEnvironment& env = hostEnvironment();
  std::lock_guard lock(env.mutex);
  const auto found = env.appended.find(key);
  if (found != env.appended.end()) {
    for (const std::string& extra : found->second) list.append(extra);
  }
  return list;
}

void setQSKEnvValue_22_9(const std::string& key, const std::string& value) {
  HostEnvironment& env = hostEnvironment();
  std::lock_guard lock(env.mutex);
  env.values[key] = value;
}

void appendQSKEnv_22_9(const std::string& key, const std::string& value) {
  HostEnvironment& env = hostEnvironment();
  std::lock_guard lock(env.mutex);
  env.appended[key].push_back(value);
}

void clearQSKEnv_22_9() {
  HostEnvironment& env = hostEnvironment();
  std::lock_guard lock(env.mutex);
  env.values.clear();
  env.appended.clear();
}
