// Regular expressions, service "QSK.Util.RegularExpressionFactory".
#pragma once

#include <unicode/unistr.h>

#include "qsk/result.h"
#include "qsk/service_interface.h"
#include "qsk/smart_pointer.h"

namespace QSK::Util::RegExp {

inline constexpr const char* kRegExpFactoryService = "QSK.Util.RegularExpressionFactory";

// One compiled pattern. Thread-safe (matching does not change it).
class QSKIRegExpInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x57, 0x3B, 0xCD, 0xAD, 0xBF, 0x63, 0x91, 0x38, 0x15, 0xAF,
                                         0xF6, 0x6F, 0x7C, 0x7C, 0xAA, 0xB3}};
  static constexpr const char* kInterfaceName = "QSK.Util.RegExp.QSKIRegExp";

  // Status 0 when the whole of `text` matches; a failed result naming the
  // text and the pattern otherwise.
  virtual QSKResult_22_9 match(const icu::UnicodeString& text) = 0;

 protected:
  ~QSKIRegExpInterface() = default;
};

class QSKIRegExpFactoryInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0xA0, 0x3F, 0x1C, 0x23, 0x60, 0x03, 0xF3, 0x85, 0x5C, 0x7A,
                                         0xA5, 0xD6, 0xE9, 0x57, 0x14, 0xA3}};
  static constexpr const char* kInterfaceName = "QSK.Util.RegExp.QSKIRegExpFactory";

  // Compiles `pattern` into `matcher` (a new object; a matcher held before is
  // released): with `wildcard` "*" matches any run of characters, "?" one
  // character and everything else itself; otherwise the pattern is an
  // ECMAScript regular expression (std::regex). Without `caseSensitive`
  // wildcard patterns compare case-folded characters, general patterns use
  // std::regex::icase (which folds ASCII letters only). A general pattern
  // that does not compile or is longer than 1024 characters gives a failed
  // result and an empty matcher; texts longer than 1024 characters are
  // refused by its matcher (std::regex backtracks by recursion). Failed
  // results come from the message table "QSKRegExpErrors": 1 no match
  // (%1 text, %2 pattern), 2 bad pattern (%1 pattern, %2 reason), 3 text too
  // long (%1 text, %2 pattern, %3 limit), 4 the engine gave up (%1 text,
  // %2 pattern, %3 reason).
  virtual QSKResult_22_9 createRegExp(const icu::UnicodeString& pattern, bool wildcard,
                                      bool caseSensitive,
                                      QSKSmartPointer<QSKIRegExpInterface>& matcher) = 0;

 protected:
  ~QSKIRegExpFactoryInterface() = default;
};

}  // namespace QSK::Util::RegExp
