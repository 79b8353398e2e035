// Fakes of the configuration manager and of a configuration object, for the
// failures that the real services do not produce on demand (a refused
// getConfiguration, a failing type query). Serve them with
// ReaderFixture::serve. Single-threaded.
#pragma once

#include <unicode/unistr.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/services/configuration.h"
#include "qsk/string_utility.h"

namespace QSK::Testing {

using QSK::StringUtility::utf8;

// A configuration whose entries a test sets up directly; a lookup of a name
// that is not there fails, as the real one does.
class FakeConfiguration final : public FakeObject<QSK::Framework::QSKIConfigurationInterface> {
 public:
  struct Entry {
    std::int32_t type = QSK::Framework::kConfigTypeString;
    std::int64_t number = 0;
    std::string text;
    // The type query fails, while still reporting `type`.
    bool failTypeQuery = false;
  };

  // Adds `name`; names are listed in the order of adding.
  void add(const std::string& name, Entry entry) {
    order_.push_back(name);
    entries_[name] = std::move(entry);
  }

  QSKResult_22_9 getInt64(const icu::UnicodeString& name, std::int64_t& value) override {
    ++int64Lookups;
    const Entry* entry = find(name);
    value = entry != nullptr ? entry->number : 0;
    return entry != nullptr ? QSKResult_22_9() : refusal(utf8(name));
  }
  QSKResult_22_9 getString(const icu::UnicodeString& name, bool,
                           icu::UnicodeString& value) override {
    const Entry* entry = find(name);
    value = icu::UnicodeString::fromUTF8(entry != nullptr ? entry->text : std::string());
    return entry != nullptr ? QSKResult_22_9() : refusal(utf8(name));
  }
  QSKResult_22_9 getStringList(const icu::UnicodeString& name, bool,
                               QSKSequence<icu::UnicodeString>& values) override {
    const Entry* entry = find(name);
    if (entry == nullptr) return refusal(utf8(name));
    values.append(icu::UnicodeString::fromUTF8(entry->text));
    return {};
  }
  QSKResult_22_9 loadFromFile(const icu::UnicodeString& path, const icu::UnicodeString&,
                              std::int32_t, std::int32_t, std::uint64_t&, std::int32_t) override {
    loadedPath = utf8(path);
    return {};
  }
  QSKResult_22_9 getNames(const icu::UnicodeString&,
                          QSKSequence<icu::UnicodeString>& names) override {
    for (const std::string& name : order_) names.append(icu::UnicodeString::fromUTF8(name));
    return {};
  }
  QSKResult_22_9 getEntryInfo(const icu::UnicodeString& name, std::int32_t& typeCode,
                              bool& isList) override {
    const Entry* entry = find(name);
    typeCode = entry != nullptr ? entry->type : 0;
    isList = false;
    return entry != nullptr && !entry->failTypeQuery ? QSKResult_22_9() : refusal(utf8(name));
  }

  // The path of the last loadFromFile.
  std::string loadedPath;
  int int64Lookups = 0;

 private:
  const Entry* find(const icu::UnicodeString& name) const {
    const auto position = entries_.find(utf8(name));
    return position == entries_.end() ? nullptr : &position->second;
  }

  std::vector<std::string> order_;
  std::map<std::string, Entry> entries_;
};

// A configuration manager that hands out `configuration` (when set) or
// refuses getConfiguration with refusal("getConfiguration"), and records
// the names it is asked to drop.
class FakeConfigurationManager final
    : public FakeObject<QSK::Framework::QSKIConfigurationManagerInterface> {
 public:
  QSKResult_22_9 getConfiguration(
      const icu::UnicodeString&,
      QSKSmartPointer<QSK::Framework::QSKIConfigurationInterface>& out) override {
    if (configuration == nullptr) return refusal("getConfiguration");
    out.assignInterface(configuration->primary());
    return {};
  }
  QSKResult_22_9 dropConfiguration(const icu::UnicodeString& name) override {
    dropped.push_back(utf8(name));
    return {};
  }

  FakeConfiguration* configuration = nullptr;
  std::vector<std::string> dropped;
};

}  // namespace QSK::Testing
