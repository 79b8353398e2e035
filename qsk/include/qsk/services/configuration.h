// The configuration manager, service "QSK.Framework.ConfigurationManager", and
// its configuration objects.
//
// Failed results come from the message table "QSKConfigurationErrors":
//   1 a bad loadFromFile argument   (%1 path, %2 problem)
//   2 a file that cannot be read    (%1 path, %2 reason: missing, not a
//                                    regular file, larger than the limit)
//   3 a fault in the file           (%1 path, %2 line, %3 column, %4 problem),
//                                    rendered "<path>:<line>:<column>: <problem>"
//   4 no such entry                 (%1 entry, %2 configuration)
//   5 not an integer                (%1 entry, %2 configuration, %3 value)
//   6 an entry without values       (%1 entry, %2 configuration)
//   7 more than one value           (%1 entry, %2 configuration, %3 count)
//   8 one value, not a list         (%1 entry, %2 configuration)
//   9 no such configuration         (%1 configuration)
//  10 positions not available       (%1 path, %2 reason)
// Lines and columns count from 1; columns count characters.
#pragma once

#include <unicode/unistr.h>

#include <cstdint>

#include "qsk/result.h"
#include "qsk/sequence.h"
#include "qsk/service_interface.h"
#include "qsk/smart_pointer.h"

namespace QSK::Framework {

inline constexpr const char* kConfigurationManagerService = "QSK.Framework.ConfigurationManager";

// Type codes of configuration values.
inline constexpr std::int32_t kConfigTypeString = 2;
inline constexpr std::int32_t kConfigTypeInt64 = 7;

// One loaded configuration: named entries, each holding one value or a list
// of values, all of one type. Values are held as UTF-8 and converted at each
// lookup. Used by one thread at a time.
class QSKIConfigurationInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x4E, 0x31, 0x84, 0x4C, 0x58, 0x71, 0x7E, 0x52, 0xFC, 0xE4,
                                         0xC5, 0x1D, 0xDA, 0x30, 0xE8, 0x8C}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIConfiguration";

  // The integer value of `name` (an integer entry, or a text entry whose text
  // is a decimal integer). Otherwise `value` is 0 and the result failed.
  virtual QSKResult_22_9 getInt64(const icu::UnicodeString& name, std::int64_t& value) = 0;
  // The text of `name` (the first value of a list; empty for an empty list).
  // With `expectSingle` a list of more than one value also fails, while still
  // delivering its first value. A missing name gives an empty text and a
  // failed result.
  virtual QSKResult_22_9 getString(const icu::UnicodeString& name, bool expectSingle,
                                   icu::UnicodeString& value) = 0;
  // The values of `name` appended to `values` (one for a single-valued
  // entry). With `expectList` a single-valued entry fails, while still
  // delivering its value. A missing name appends nothing and fails.
  virtual QSKResult_22_9 getStringList(const icu::UnicodeString& name, bool expectList,
                                       QSKSequence<icu::UnicodeString>& values) = 0;
  // Replaces the configuration's content with the file at `path`, loaded
  // under the configuration name `name`. The XML syntax:
  //   - UTF-8 (a byte-order mark allowed), UTF-16 with a byte-order mark (or
  //     without one when the declaration names UTF-16LE or UTF-16BE), or the
  //     encoding the XML declaration names, converted with ICU's converters
  //     before parsing (qsk/services/configuration_text.h); values and names
  //     are held as UTF-8 whatever the file's encoding;
  //   - the document element only contains; its name is in no entry name;
  //   - each element below it without child elements is a leaf; its entry
  //     name joins with "." the components of the elements from the document
  //     element's child down to it: the tag, or the `name` attribute;
  //   - a leaf's value is its text exactly as written (references decoded);
  //   - leaves of one name make one list in document order; list="true" makes
  //     a list of even one leaf, and such a leaf without text adds no value;
  //   - type="int" (code 7): a signed 64-bit decimal integer, blanks around
  //     it allowed; type="string" (code 2) is the default; the leaves of one
  //     entry share one type;
  //   - refused: anything not well-formed XML 1.0 (bytes that are no
  //     character of the file's encoding, names beyond XML's name characters
  //     among them), an encoding ICU does not know or that the bytes
  //     contradict, document types, undefined entities, text beside child
  //     elements, attributes other than name, type and list, bad type or
  //     list values, integers out of range, nesting deeper than 256 levels
  //     (the document element, then each component of an entry name,
  //     whether an element or a dot in a name attribute makes it).
  // Entry names are listed in document order of their first leaf. `flags`
  // must be 0 and `syntax` 2 (the XML syntax); otherwise
  // the result fails and `generation` is left alone. `generation` receives
  // the number of loads made by the manager so far, this one included.
  // `expectedEntries` sizes the entry table in advance (bounded by what the
  // file can hold). Files that are not regular files (a directory, a FIFO,
  // a device: refused without blocking) or larger than the manager's limit
  // are refused. On any failure the result says why (for a fault in the
  // file: the file, the line and column and the problem) and the
  // configuration is left empty; when memory runs out, std::bad_alloc is
  // raised instead, with the configuration left empty too. Linear in the
  // size of the file.
  virtual QSKResult_22_9 loadFromFile(const icu::UnicodeString& path,
                                      const icu::UnicodeString& name, std::int32_t flags,
                                      std::int32_t syntax, std::uint64_t& generation,
                                      std::int32_t expectedEntries) = 0;
  // Appends the names of all entries that start with `prefix` (all for the
  // empty text), in document order of their first value.
  virtual QSKResult_22_9 getNames(const icu::UnicodeString& prefix,
                                  QSKSequence<icu::UnicodeString>& names) = 0;
  // The type code of `name` and whether it holds a list. A missing name
  // gives type 0, false and a failed result.
  virtual QSKResult_22_9 getEntryInfo(const icu::UnicodeString& name, std::int32_t& typeCode,
                                      bool& isList) = 0;

 protected:
  ~QSKIConfigurationInterface() = default;
};

// Where a leaf of an entry starts in the file it was loaded from.
struct QSKConfigLeafPosition {
  std::int64_t line = 0;    // 1-based, of the leaf's "<"
  std::int64_t column = 0;  // 1-based, in characters
  bool holdsValue = true;   // false for an empty list="true" leaf, which adds no value

  friend bool operator==(const QSKConfigLeafPosition&, const QSKConfigLeafPosition&) = default;
};

// The source of a configuration's entries, for messages that point into the
// file. Narrowable from every configuration object. Loads keep positions
// only when asked to, so that loading and lookups cost the same whether or
// not anybody asks; those kept describe the bytes that the load read,
// whatever happens to the file afterwards. Used by one thread at a time, as
// the configuration.
class QSKIConfigurationSourceInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x0C, 0xC7, 0xA7, 0x79, 0xE6, 0x25, 0x41, 0x25, 0x9F, 0x6D,
                                         0x07, 0xC0, 0x80, 0xAF, 0x5F, 0xCE}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIConfigurationSource";

  // Whether the loads of this object from now on keep the positions of
  // their leaves (off at first). Keeping them costs the load about 8 bytes
  // per leaf and 12 per entry, and 12 more per leaf while it lasts.
  virtual void keepPositions(bool keep) = 0;
  // Appends the position of each leaf of `name`, in document order (so the
  // n-th position holding a value is that of the entry's n-th value). Fails,
  // appending nothing, for a name that is not there and when the last load
  // failed or kept no positions.
  virtual QSKResult_22_9 getLeafPositions(const icu::UnicodeString& name,
                                          QSKSequence<QSKConfigLeafPosition>& positions) = 0;
  // The position of value `value` (from 0) of `name`; for a negative
  // `value`, or one beyond the entry's values, that of its first leaf. Fails
  // as getLeafPositions does. Costs the same for every value of an entry,
  // however many it has.
  virtual QSKResult_22_9 getLeafPosition(const icu::UnicodeString& name, std::int64_t value,
                                         QSKConfigLeafPosition& position) = 0;
  // The contentDigest (qsk/content_digest.h) of the bytes that the last
  // load read, when it was asked to keep positions, also when they were
  // not well-formed; 0 otherwise. Tells a tool that shows the lines of the
  // file whether it still holds what the positions describe.
  virtual std::uint64_t sourceDigest() = 0;
  // Where the fault lies that made the last load fail (the line and column
  // that its result, code 3, names), when that load was asked to keep
  // positions; line and column 0 otherwise. holdsValue is false.
  virtual QSKConfigLeafPosition faultPosition() = 0;

 protected:
  ~QSKIConfigurationSourceInterface() = default;
};

// The framework environment entry that overrides the configurations' file
// size limit (below).
inline constexpr const char* kConfigMaxFileBytesKey = "QSKConfigMaxFileBytes";

// The registry of configurations by name. Thread-safe.
//
// Its configurations refuse files larger than a limit in bytes: the one the
// manager was set up with (StandardServiceOptions::maxConfigurationFileBytes,
// 128 MiB by default), unless the framework environment entry
// "QSKConfigMaxFileBytes" holds a decimal byte count at the time of a load
// (set with `dfwconfig --set QSKConfigMaxFileBytes=N` or in the process
// environment; any other value refuses the load, naming the setting and its
// value). The refusal names the file, its size and the limit.
class QSKIConfigurationManagerInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0xA1, 0x3C, 0xA9, 0x2C, 0xEB, 0x55, 0xB1, 0xDC, 0x7D, 0x16,
                                         0xB8, 0xB9, 0x45, 0x8E, 0xF1, 0x9C}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIConfigurationManager";

  // A new configuration object on the configuration registered under `name`
  // (made, empty, when absent), stored in `configuration` (its only
  // reference; a pointer held before is released). It starts with the
  // content last loaded under the name; its own loads replace the
  // registered content, while its lookups keep to what it loaded itself, so
  // two holders loading under one name at the same time never mix their
  // entries. Always succeeds.
  virtual QSKResult_22_9 getConfiguration(
      const icu::UnicodeString& name,
      QSKSmartPointer<QSKIConfigurationInterface>& configuration) = 0;
  // Forgets the configuration registered under `name`; holders of it keep
  // their object. A name not registered gives a failed result.
  virtual QSKResult_22_9 dropConfiguration(const icu::UnicodeString& name) = 0;

 protected:
  ~QSKIConfigurationManagerInterface() = default;
};

}  // namespace QSK::Framework
