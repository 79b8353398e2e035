// Text conversion and small text helpers of the kernel library.
#pragma once

#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "qsk/export.h"
#include "qsk/sequence.h"

namespace QSK::StringUtility {

// Stateless; the one instance may be used from any thread.
class QSK_KERNEL_API BaseStringUtility {
 public:
  // `utf8` true gives UTF-8, in which an unpaired surrogate U+DC80 to U+DCFF
  // becomes again the byte 0x80 to 0xFF that it stands for (see
  // ustringFromString) and any other unpaired surrogate U+FFFD. `utf8` false
  // gives Latin-1 with "?" for characters outside it.
  std::string stringFromUString(const icu::UnicodeString& text, bool utf8) const;
  // The UTF-8 of stringFromUString(text, true) in place of the content of
  // `out`, whose capacity is kept: a caller that converts text after text
  // into one buffer allocates only when a text outgrows it. A string that
  // has to grow gets exactly the capacity the text needs.
  void utf8FromUString(const icu::UnicodeString& text, std::string& out) const;
  // Reads UTF-8. Each byte that does not belong to a well-formed sequence
  // becomes the unpaired surrogate U+DC80 to U+DCFF of its value (0x80 to
  // 0xFF), so that any bytes, a file name's among them, come back unchanged
  // from stringFromUString(ustringFromString(bytes), true) and two different
  // byte texts never give the same UnicodeString. Text written for people as
  // UTF-8 shows such a byte as U+FFFD.
  icu::UnicodeString ustringFromString(std::string_view text) const;
  // Removes leading and trailing blanks, tabs, line ends, form feeds and
  // vertical tabs in place.
  void strip(std::string& text) const;
  // The pieces of `text` between occurrences of `delimiter`, in order, empty
  // pieces included unless `skipEmpty`. `limit` > 0 caps the number of pieces
  // (the last piece keeps the rest of the text); -1 means no limit. An empty
  // text gives no piece; an empty delimiter gives the whole text.
  QSKSequence<std::string> split(std::string_view text, std::string_view delimiter,
                                 std::int32_t limit, bool skipEmpty) const;
  // The elements joined with `separator` between them.
  icu::UnicodeString join(const QSKSequence<icu::UnicodeString>& pieces,
                          const icu::UnicodeString& separator) const;
  // Decimal text, or lower-case hexadecimal with `hex`.
  std::string stringFromInt32(std::int32_t value, bool hex) const;
  std::string stringFromInt64(std::int64_t value, bool hex) const;
};

QSK_KERNEL_API const BaseStringUtility& baseStringUtilityInstance_22_9();

// The UTF-8 form of `text`: stringFromUString(text, true) of the one instance.
inline std::string utf8(const icu::UnicodeString& text) {
  return baseStringUtilityInstance_22_9().stringFromUString(text, true);
}

}  // namespace QSK::StringUtility
