// The configuration manager (the real service, by name) loading arbitrary
// bytes as a file, then every lookup of every entry it lists.
//
// Beyond not crashing: a failed load names the file and leaves the
// configuration empty; a loaded one lists each name once, and every lookup
// of a listed name answers as the configuration syntax promises (a known
// type, single values as one-element lists, a list's first value as its
// text, integers wherever the type says so), and the leaf positions of each
// entry, found by parsing the file again, give one leaf per value, in
// document order.
#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "fuzz/fuzz_support.h"
#include "qsk/sequence.h"
#include "qsk/services/configuration.h"
#include "qsk/smart_pointer.h"

namespace {

using QSK::Framework::QSKConfigLeafPosition;
using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationManagerInterface;
using QSK::Framework::QSKIConfigurationSourceInterface;

constexpr const char* kConfigurationName = "fuzz";
// What the readers pass as the expected number of entries.
constexpr std::int32_t kExpectedEntries = 5000;
constexpr std::int32_t kXmlSyntax = 2;

struct Session {
  QSK::Fuzzing::FrameworkHost host;
  QSK::Fuzzing::ScratchFile file{"fuzz_config_load"};
  // Declared after the host, so that it lets go of the manager first.
  QSKSmartPointer<QSKIConfigurationManagerInterface> manager =
      host.service<QSKIConfigurationManagerInterface>("QSK.Framework.ConfigurationManager");
};

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

void check_positions(QSKIConfigurationSourceInterface& source, const icu::UnicodeString& entry,
                     std::size_t value_count) {
  const std::string name = utf8(entry);
  QSKSequence<QSKConfigLeafPosition> leaves;
  const QSKResult_22_9 found = source.getLeafPositions(entry, leaves);
  QSK_FUZZ_CHECK(found.ok(), name << ": " << found.toString(0, 1));
  std::size_t holding = 0;
  for (std::size_t i = 0; i < leaves.length(); ++i) {
    const QSKConfigLeafPosition& at = leaves[i];
    QSK_FUZZ_CHECK(at.line >= 1 && at.column >= 1, name << " at " << at.line << ":" << at.column);
    if (i > 0) {
      const QSKConfigLeafPosition& before = leaves[i - 1];
      QSK_FUZZ_CHECK(before.line < at.line || (before.line == at.line && before.column < at.column),
                     name << ": leaf " << i << " is not behind the one before");
    }
    if (at.holdsValue) ++holding;
  }
  QSK_FUZZ_CHECK(!leaves.empty() && holding == value_count, name << ": " << holding
                                                                 << " leaves with a value for "
                                                                 << value_count << " values");
  // One value at a time: the n-th leaf with a value, and the first leaf for
  // the whole entry and beyond the values.
  std::size_t value = 0;
  for (const QSKConfigLeafPosition& at : leaves) {
    if (!at.holdsValue) continue;
    QSKConfigLeafPosition one;
    QSK_FUZZ_CHECK(
        source.getLeafPosition(entry, static_cast<std::int64_t>(value), one).ok() && one == at,
        name << ": value " << value << " at " << one.line << ":" << one.column);
    ++value;
  }
  for (const std::int64_t beyond : {std::int64_t{-1}, static_cast<std::int64_t>(value_count)}) {
    QSKConfigLeafPosition one;
    QSK_FUZZ_CHECK(source.getLeafPosition(entry, beyond, one).ok() && one == leaves[0],
                   name << ": value " << beyond << " is not at the first leaf");
  }
}

void check_lookups(QSKIConfigurationInterface& configuration, const icu::UnicodeString& entry) {
  const std::string name = utf8(entry);
  std::int32_t type = 0;
  bool is_list = false;
  QSK_FUZZ_CHECK(configuration.getEntryInfo(entry, type, is_list).ok(), name);
  QSK_FUZZ_CHECK(
      type == QSK::Framework::kConfigTypeString || type == QSK::Framework::kConfigTypeInt64,
      name << " has type " << type);

  QSKSequence<icu::UnicodeString> values;
  QSK_FUZZ_CHECK(configuration.getStringList(entry, false, values).ok(), name);
  QSK_FUZZ_CHECK(is_list || values.length() == 1,
                 name << " is single-valued with " << values.length() << " values");
  QSKSequence<icu::UnicodeString> expecting_list;
  const bool list_ok = configuration.getStringList(entry, true, expecting_list).ok();
  QSK_FUZZ_CHECK(list_ok == is_list, name << ": list lookup " << list_ok);
  QSK_FUZZ_CHECK(expecting_list.length() == values.length(), name << ": the list lookups differ");

  const icu::UnicodeString first = values.empty() ? icu::UnicodeString() : values[0];
  icu::UnicodeString text;
  QSK_FUZZ_CHECK(configuration.getString(entry, false, text).ok(), name);
  QSK_FUZZ_CHECK(text == first, name << ": text " << utf8(text) << ", first value " << utf8(first));
  icu::UnicodeString single;
  const bool single_ok = configuration.getString(entry, true, single).ok();
  QSK_FUZZ_CHECK(single_ok == (values.length() <= 1), name << ": single lookup " << single_ok);
  QSK_FUZZ_CHECK(single == first, name << ": the text lookups differ");

  std::int64_t number = 0;
  const QSKResult_22_9 integer = configuration.getInt64(entry, number);
  if (type == QSK::Framework::kConfigTypeInt64 && !values.empty()) {
    QSK_FUZZ_CHECK(integer.ok(), name << ": " << integer.toString(0, 1));
  }
  QSK_FUZZ_CHECK(integer.ok() || number == 0, name << ": failed with " << number);

  QSKSmartPointer<QSKIConfigurationSourceInterface> source;
  source.assignInterface(&configuration, true);
  check_positions(*source, entry, values.length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Session session;
  session.file.write(QSK::Fuzzing::as_text(data, size));

  const icu::UnicodeString name(kConfigurationName);
  QSKSmartPointer<QSKIConfigurationInterface> configuration;
  QSK_FUZZ_CHECK(session.manager->getConfiguration(name, configuration).ok(), "no configuration");
  QSKSmartPointer<QSKIConfigurationSourceInterface> source;
  source.assignInterface(configuration.getRaw(), true);
  source->keepPositions(true);
  std::uint64_t generation = 0;
  const QSKResult_22_9 loaded =
      configuration->loadFromFile(icu::UnicodeString::fromUTF8(session.file.path()), name, 0,
                                  kXmlSyntax, generation, kExpectedEntries);
  QSKSequence<icu::UnicodeString> names;
  QSK_FUZZ_CHECK(configuration->getNames(icu::UnicodeString(), names).ok(), "no names");

  if (!loaded.ok()) {
    const std::string text = loaded.toString(0, 1);
    QSK_FUZZ_CHECK(text.find(session.file.path()) != std::string::npos,
                   "the failure does not name the file: " << text);
    QSK_FUZZ_CHECK(names.empty(), "a failed load lists " << names.length() << " names");
  }
  std::unordered_set<std::string> seen;
  for (const icu::UnicodeString& entry : names) {
    QSK_FUZZ_CHECK(seen.insert(utf8(entry)).second, utf8(entry) << " listed twice");
    check_lookups(*configuration, entry);
  }
  source.release();
  configuration.release();
  session.manager->dropConfiguration(name);
  return 0;
}
