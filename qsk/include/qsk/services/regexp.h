// Regular expressions, service "QSK.Util.RegularExpressionFactory".
#pragma once

#include <unicode/unistr.h>

#include "qsk/result.h"
#include "qsk/service_interface.h"
#include "qsk/smart_pointer.h"

namespace QSK::Util::RegExp {

// One compiled pattern. Thread-safe (matching does not change it).
class QSKIRegExpInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x57, 0x3B, 0xCD, 0xAD, 0xBF, 0x63, 0x91, 0x38, 0x15,
                                         0xAF, 0xF6, 0x6F, 0x7C, 0x7C, 0xAA, 0xB3}};
  static constexpr const char* kInterfaceName = "QSK.Util.RegExp.QSKIRegExp";

  // Status 0 when the whole of `text` matches; a failed result naming the
  // text and the pattern otherwise.
  virtual QSKResult_22_9 match(const icu::UnicodeString& text) = 0;

 protected:
  ~QSKIRegExpInterface() = default;
};

class QSKIRegExpFactoryInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0xA0, 0x3F, 0x1C, 0x23, 0x60, 0x03, 0xF3, 0x85, 0x5C,
                                         0x7A, 0xA5, 0xD6, 0xE9, 0x57, 0x14, 0xA3}};
  static constexpr const char* kInterfaceName = "QSK.Util.RegExp.QSKIRegExpFactory";

  // Compiles `pattern` into `matcher`: with `wildcard` "*" matches any run of
  // characters and "?" one character, otherwise the pattern is an ECMAScript
  // regular expression. A pattern that does not compile gives a failed
  // result and an empty matcher. REQUIRES: `matcher` is empty.
  virtual QSKResult_22_9 createRegExp(const icu::UnicodeString& pattern, bool wildcard,
                                      bool caseSensitive,
                                      QSKSmartPointer<QSKIRegExpInterface>& matcher) = 0;

 protected:
  ~QSKIRegExpFactoryInterface() = default;
};

}  // namespace QSK::Util::RegExp
