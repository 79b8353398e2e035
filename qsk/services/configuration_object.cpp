#include "configuration_object.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>

#include "configuration_content.h"
#include "leaf_index.h"
#include "platform/platform.h"
#include "qsk/content_digest.h"
#include "qsk/environment.h"
#include "qsk/message_tables.h"
#include "qsk/string_utility.h"
#include "service_support.h"
#include "xml_configuration.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::QSKConfigLeafPosition;
using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationSourceInterface;

// The value of loadFromFile's `syntax` that names the XML syntax.
constexpr std::int32_t kXmlSyntax = 2;

// From this many leaves on, a load that kept positions hands the freed
// element tree (about 60 bytes a leaf) back to the system: it stays resident
// below the positions (glibc), under a read's records and findings, which
// went elsewhere (dfwconfig --quiet, 10 MB of 2.5M leaves: 322 -> 225 MB;
// DSC of 1M values: 245 -> 215 MB). Below it the next read reuses the space,
// and handing it back cost every read page faults and system calls
// (repeated reads with positions: 100k values 9-24% slower, 1k 1.3-2.2x)
// to save at most 1.5 MB of the peak at 100k values.
constexpr std::size_t kLeavesWorthReleasing = std::size_t{1} << 18;

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

using QSK::StringUtility::utf8;

// The size limit for a load of `file` now: the framework environment's, when
// it sets one, else `configured`. Fails (kBadSetting) when the setting is not
// a decimal byte count.
QSKResult_22_9 effectiveLimit(const std::string& file, std::uint64_t configured,
                              std::uint64_t& limit) {
  const std::string text = getQSKEnvValue_22_9(kMaxFileBytesKey);
  limit = configured;
  if (text.empty()) return QSKResult_22_9();
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, limit);
  if (status == std::errc() && stop == end) return QSKResult_22_9();
  return failure(configurationTable(), kBadSetting, {file, kMaxFileBytesKey, excerpt(text)});
}

// Reads `file` whole into `document`. A regular file larger than `limit` is
// refused for its size, whatever else keeps it from being read. Its size
// comes from the opened file: the path is looked up once more only for a
// file refused for another reason (one lookup more made a read of a small
// file 5-10% slower).
QSKResult_22_9 readDocument(const std::string& file, std::uint64_t limit, std::string& document) {
  std::string reason;
  std::uint64_t size = 0;
  if (QSK::Platform::readRegularFile(file, limit, document, reason, &size)) return QSKResult_22_9();
  if (size == 0) {
    const QSK::Platform::FileStatus status = QSK::Platform::fileStatus(file);
    if (status.kind == QSK::Platform::FileKind::kRegular && status.size > limit) size = status.size;
  }
  if (size == 0) return failure(configurationTable(), kFileRefused, {file, reason});
  return failure(configurationTable(), kFileRefused,
                 {file, "the file has " + std::to_string(size) + " bytes, more than the limit of " +
                            std::to_string(limit) + " bytes (" + kMaxFileBytesKey + ")"});
}

class Configuration final
    : public ServiceObject<QSKIConfigurationInterface, QSKIConfigurationSourceInterface> {
 public:
  // name_ is declared before registered_, so the name is copied before the pointer is moved away.
  // Swapping the two members would read through a null pointer.
  Configuration(std::shared_ptr<RegisteredConfiguration> registered,
                std::shared_ptr<ConfigurationSettings> settings)
      : ServiceObject("QSK.Framework.ConfigurationManager:Configuration"),
        name_(registered->name),
        registered_(std::move(registered)),
        settings_(std::move(settings)) {
    // Another object on the same registration may be publishing at this moment. A null content
    // leaves the empty one from the member initializer in place, so content_ is never null.
    std::lock_guard lock(registered_->mutex);
    if (registered_->content) content_ = registered_->content;
  }

  QSKResult_22_9 getInt64(const icu::UnicodeString& name, std::int64_t& value) override {
    value = 0;
    const std::string& key = keyOf(name);
    QSKResult_22_9 missing;
    const ConfigurationContent::Entry* entry = lookup(key, missing);
    if (entry == nullptr) return missing;
    // Tested before parsing, so that an empty list is reported as holding no value and not as a
    // bad integer.
    if (entry->valueCount == 0)
      return failure(configurationTable(), kNoValue, {excerpt(key), name_});
    const std::string_view text = content_->firstValue(*entry);
    if (parseInteger(text, value) != IntegerText::kValid) {
      value = 0;
      return failure(configurationTable(), kNotInteger, {excerpt(key), name_, excerpt(text)});
    }
    return QSKResult_22_9();
  }

  QSKResult_22_9 getString(const icu::UnicodeString& name, bool expectSingle,
                           icu::UnicodeString& value) override {
    value.remove();
    const std::string& key = keyOf(name);
    QSKResult_22_9 missing;
    const ConfigurationContent::Entry* entry = lookup(key, missing);
    if (entry == nullptr) return missing;
    // The value is handed out before the count is checked: for values a and b with expectSingle
    // set, the caller gets a together with kNotSingle.
    value = strings().ustringFromString(content_->firstValue(*entry));
    if (expectSingle && entry->valueCount > 1) {
      return failure(configurationTable(), kNotSingle,
                     {excerpt(key), name_, std::to_string(entry->valueCount)});
    }
    return QSKResult_22_9();
  }

  QSKResult_22_9 getStringList(const icu::UnicodeString& name, bool expectList,
                               QSKSequence<icu::UnicodeString>& values) override {
    const std::string& key = keyOf(name);
    QSKResult_22_9 missing;
    const ConfigurationContent::Entry* entry = lookup(key, missing);
    if (entry == nullptr) return missing;
    // Values go behind those already in the caller's sequence, and they stay there even when the
    // list check below fails.
    values.reserve(values.length() + entry->valueCount);
    content_->forEachValue(*entry, [&values](std::string_view text) {
      values.append(strings().ustringFromString(text));
    });
    if (expectList && !entry->isList()) {
      return failure(configurationTable(), kNotList, {excerpt(key), name_});
    }
    return QSKResult_22_9();
  }

  QSKResult_22_9 loadFromFile(const icu::UnicodeString& path, const icu::UnicodeString& name,
                              std::int32_t flags, std::int32_t syntax, std::uint64_t& generation,
                              std::int32_t expectedEntries) override {
    // A failed load leaves the configuration empty, here and in the registry.
    publish(emptyContent());
    lastFound_.store(ConfigurationContent::kNone, std::memory_order_relaxed);
    forgetSource();
    name_ = utf8(name);
    const std::string file = utf8(path);
    if (flags != 0) {
      return failure(configurationTable(), kBadLoadArgument,
                     {file, "flags must be 0, not " + std::to_string(flags)});
    }
    if (syntax != kXmlSyntax) {
      return failure(configurationTable(), kBadLoadArgument,
                     {file, "syntax must be 2 (XML), not " + std::to_string(syntax)});
    }
    generation = settings_->loads.fetch_add(1, std::memory_order_relaxed) + 1;

    std::uint64_t limit = 0;
    if (QSKResult_22_9 refused = effectiveLimit(file, settings_->maxFileBytes, limit);
        !refused.ok()) {
      return refused;
    }
    std::string document;
    if (QSKResult_22_9 refused = readDocument(file, limit, document); !refused.ok()) {
      return refused;
    }

    auto loaded = std::make_shared<ConfigurationContent>();
    loaded->reserveText(document.size());
    // Every entry takes a few bytes of the file, which bounds what a caller
    // can make us reserve.
    if (expectedEntries > 0) {
      loaded->reserve(std::min<std::size_t>(static_cast<std::size_t>(expectedEntries),
                                            document.size() / 4 + 1));
    }
    XmlError error;
    std::unique_ptr<LeafIndex> positions;
    if (keepPositions_) {
      positions = std::make_unique<LeafIndex>();
      // Parsing changes the bytes.
      const std::uint64_t digest = contentDigest(document);
      std::lock_guard lock(sourceMutex_);
      sourceDigest_ = digest;
    }
    if (!parseXmlConfiguration(document, *loaded, error, positions.get())) {
      if (keepPositions_) {
        const auto signed64 = [](std::uint64_t n) {
          return static_cast<std::int64_t>(std::min<std::uint64_t>(n, INT64_MAX));
        };
        std::lock_guard lock(sourceMutex_);
        faultPosition_ = {signed64(error.line), signed64(error.column), false};
      }
      return failure(
          configurationTable(), kSyntaxError,
          {file, std::to_string(error.line), std::to_string(error.column), error.problem});
    }
    publish(std::move(loaded));
    if (positions != nullptr && positions->leafCount() >= kLeavesWorthReleasing) {
      std::string().swap(document);
      QSK::Platform::releaseFreedMemory();
    }
    std::lock_guard lock(sourceMutex_);
    sourceFile_ = file;
    leaves_ = std::move(positions);
    return QSKResult_22_9();
  }

  QSKResult_22_9 getNames(const icu::UnicodeString& prefix,
                          QSKSequence<icu::UnicodeString>& names) override {
    const std::string start = utf8(prefix);
    const std::size_t count = content_->entryCount();
    // Only an empty prefix is sure to match every entry, so only then is the final length known
    // beforehand.
    if (start.empty()) names.reserve(names.length() + count);
    for (std::size_t index = 0; index < count; ++index) {
      const std::string_view name = content_->nameOf(index);
      if (name.starts_with(start)) names.append(strings().ustringFromString(name));
    }
    return QSKResult_22_9();
  }

  QSKResult_22_9 getEntryInfo(const icu::UnicodeString& name, std::int32_t& typeCode,
                              bool& isList) override {
    typeCode = 0;
    isList = false;
    QSKResult_22_9 missing;
    const ConfigurationContent::Entry* entry = lookup(keyOf(name), missing);
    if (entry == nullptr) return missing;
    typeCode = static_cast<std::int32_t>(entry->type);
    isList = entry->isList();
    return QSKResult_22_9();
  }

  void keepPositions(bool keep) override { keepPositions_ = keep; }

  std::uint64_t sourceDigest() override {
    std::lock_guard lock(sourceMutex_);
    return sourceDigest_;
  }

  QSKConfigLeafPosition faultPosition() override {
    std::lock_guard lock(sourceMutex_);
    return faultPosition_;
  }

  QSKResult_22_9 getLeafPositions(const icu::UnicodeString& name,
                                  QSKSequence<QSKConfigLeafPosition>& positions) override {
    std::lock_guard lock(sourceMutex_);
    std::size_t entry = 0;
    if (QSKResult_22_9 failed = keptEntry(name, entry); !failed.ok()) return failed;
    const std::span<const LeafPlace> leaves = leaves_->leavesOf(entry);
    const std::size_t values = leaves_->valueLeafCount(entry);
    positions.reserve(positions.length() + leaves.size());
    // The leaves with a value and those without, each in document order,
    // merged.
    std::size_t v = 0;
    std::size_t other = values;
    while (v < values || other < leaves.size()) {
      const bool takeValue =
          other == leaves.size() || (v < values && before(leaves[v], leaves[other]));
      const LeafPlace& leaf = leaves[takeValue ? v++ : other++];
      positions.append({leaf.line, leaf.column, takeValue});
    }
    return QSKResult_22_9();
  }

  QSKResult_22_9 getLeafPosition(const icu::UnicodeString& name, std::int64_t value,
                                 QSKConfigLeafPosition& position) override {
    std::lock_guard lock(sourceMutex_);
    std::size_t entry = 0;
    if (QSKResult_22_9 failed = keptEntry(name, entry); !failed.ok()) return failed;
    const std::span<const LeafPlace> leaves = leaves_->leavesOf(entry);
    const std::size_t values = leaves_->valueLeafCount(entry);
    if (value >= 0 && static_cast<std::uint64_t>(value) < values) {
      const LeafPlace& leaf = leaves[static_cast<std::size_t>(value)];
      position = {leaf.line, leaf.column, true};
      return QSKResult_22_9();
    }
    // The first leaf is the first with a value or the first without one.
    const bool firstHoldsValue =
        values > 0 && (values == leaves.size() || before(leaves[0], leaves[values]));
    const LeafPlace& first = leaves[firstHoldsValue ? 0 : values];
    position = {first.line, first.column, firstHoldsValue};
    return QSKResult_22_9();
  }

 private:
  // Private, so outside code can neither delete the object directly nor put it on the stack.
  ~Configuration() override = default;

  // The UTF-8 of a looked-up name, in a buffer of the calling thread that
  // keeps its capacity: a lookup allocates nothing for it, and lookups on one
  // object from several threads share nothing but the hint below.
  static const std::string& keyOf(const icu::UnicodeString& name) {
    // The returned reference shows the new text after the next call on the same thread, so finish
    // with one key before asking for another.
    thread_local std::string key;
    strings().utf8FromUString(name, key);
    return key;
  }

  // The entry `key`, or null with the failure in `missing`. Readers look
  // entries up in the order getNames gave them, so the entry found last and
  // the one behind it are tried first.
  const ConfigurationContent::Entry* lookup(const std::string& key, QSKResult_22_9& missing) {
    const std::size_t found = content_->find(key, lastFound_.load(std::memory_order_relaxed));
    if (found == ConfigurationContent::kNone) {
      missing = failure(configurationTable(), kNoEntry, {excerpt(key), name_});
      return nullptr;
    }
    lastFound_.store(found, std::memory_order_relaxed);
    // The pointer leads into content_, so rely on it only until this object's next load.
    return &content_->entry(found);
  }

  static const std::shared_ptr<const ConfigurationContent>& emptyContent() {
    static const auto empty = std::make_shared<const ConfigurationContent>();
    return empty;
  }

  // Makes `content` this object's and the registry's.
  void publish(std::shared_ptr<const ConfigurationContent> content) {
    // Copied first, because the move below empties the parameter. The lock covers only the
    // registry's pointer, which other objects read when they are constructed.
    content_ = content;
    std::lock_guard lock(registered_->mutex);
    registered_->content = std::move(content);
  }

  static bool before(const LeafPlace& a, const LeafPlace& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  }

  // The index of entry `name` of the last load, when that load kept its
  // positions. Under sourceMutex_.
  QSKResult_22_9 keptEntry(const icu::UnicodeString& name, std::size_t& entry) {
    if (sourceFile_.empty()) {
      return failure(configurationTable(), kNoPositions, {"", "nothing is loaded"});
    }
    if (leaves_ == nullptr) {
      return failure(configurationTable(), kNoPositions,
                     {sourceFile_, "the load did not keep them"});
    }
    const std::string& key = keyOf(name);
    // Findings are mostly about the entry just looked up.
    entry = content_->find(key, lastFound_.load(std::memory_order_relaxed));
    if (entry == ConfigurationContent::kNone) {
      return failure(configurationTable(), kNoEntry, {excerpt(key), name_});
    }
    return QSKResult_22_9();
  }

  void forgetSource() {
    std::lock_guard lock(sourceMutex_);
    sourceFile_.clear();
    leaves_.reset();
    sourceDigest_ = 0;
    faultPosition_ = {0, 0, false};
  }

  std::string name_;
  const std::shared_ptr<RegisteredConfiguration> registered_;
  const std::shared_ptr<ConfigurationSettings> settings_;
  std::shared_ptr<const ConfigurationContent> content_ = emptyContent();
  // A hint only: any value that a lookup finds is as good as another.
  std::atomic<std::size_t> lastFound_{ConfigurationContent::kNone};
  bool keepPositions_ = false;
  // The file of the last successful load and, when it kept them, the
  // positions of its leaves.
  std::mutex sourceMutex_;
  std::string sourceFile_;
  std::unique_ptr<LeafIndex> leaves_;
  std::uint64_t sourceDigest_ = 0;  // of the bytes of the last load that kept positions
  QSKConfigLeafPosition faultPosition_{0, 0, false};  // of the last load, when it failed so
};

}  // namespace

std::uint32_t configurationTable() {
  static const std::uint32_t id = QSK::Messages::registerMessageTable_22_9(
      "QSKConfigurationErrors",
      {{kBadLoadArgument, "cannot load %1: %2"},
       {kFileRefused, "%1: %2"},
       {kSyntaxError, "%1:%2:%3: %4"},
       {kNoEntry, "no entry \"%1\" in configuration \"%2\""},
       {kNotInteger, "entry \"%1\" of configuration \"%2\" is not an integer: \"%3\""},
       {kNoValue, "entry \"%1\" of configuration \"%2\" holds no value"},
       {kNotSingle, "entry \"%1\" of configuration \"%2\" holds %3 values, not one"},
       {kNotList, "entry \"%1\" of configuration \"%2\" holds one value, not a list"},
       {kNotRegistered, "no configuration \"%1\" is registered"},
       {kNoPositions, "no positions in %1: %2"},
       {kBadSetting, "cannot load %1: the setting %2 is \"%3\", not a decimal byte count"}});
  return id;
}

QSKSmartPointer<QSK::Framework::QSKIConfigurationInterface> newConfiguration(
    std::shared_ptr<RegisteredConfiguration> registered,
    std::shared_ptr<ConfigurationSettings> settings) {
  return QSKSmartPointer<QSKIConfigurationInterface>::adopt(
      new Configuration(std::move(registered), std::move(settings)));
}

}  // namespace QSK::Services::detail
