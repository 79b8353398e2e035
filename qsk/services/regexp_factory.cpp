// Regular expressions: wildcard patterns matched by a small iterative matcher,
// general patterns by std::regex (ECMAScript) on wide text.
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <regex>
#include <string>

#include "qsk/message_tables.h"
#include "qsk/services/regexp.h"
#include "qsk/string_utility.h"
#include "service_support.h"
#include "standard_service_objects.h"

namespace QSK::Services::detail {
namespace {

using QSK::Util::RegExp::QSKIRegExpFactoryInterface;
using QSK::Util::RegExp::QSKIRegExpInterface;

// std::regex backtracks by recursion, one or more stack frames per character
// of the text, and compiles by recursive descent: both lengths are bounded
// so that no input can exhaust the stack.
constexpr std::int32_t kMaxGeneralLength = 1024;

enum RegExpError : std::int32_t {
  kNoMatch = 1,      // %1 text, %2 pattern
  kBadPattern = 2,   // %1 pattern, %2 reason
  kTextTooLong = 3,  // %1 text, %2 pattern, %3 limit
  kGaveUp = 4,       // %1 text, %2 pattern, %3 the engine's reason
};

std::uint32_t regExpTable() {
  static const std::uint32_t id = QSK::Messages::registerMessageTable_22_9(
      "QSKRegExpErrors",
      {{kNoMatch, "\"%1\" does not match the pattern \"%2\""},
       {kBadPattern, "bad regular expression \"%1\": %2"},
       {kTextTooLong, "\"%1\" is too long for the pattern \"%2\" (more than %3 characters)"},
       {kGaveUp, "matching \"%1\" against the pattern \"%2\" was given up: %3"}});
  return id;
}

using QSK::StringUtility::utf8;

// The code points of `text`, case-folded unless `caseSensitive`.
std::u32string codePoints(const icu::UnicodeString& text, bool caseSensitive) {
  std::u32string points;
  points.reserve(static_cast<std::size_t>(text.length()));
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    points.push_back(static_cast<char32_t>(caseSensitive ? c : u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
  return points;
}

// Whether all of `text` matches `pattern` ("*" any run, "?" one character).
// On a mismatch only the latest "*" is widened, which is enough for
// wildcards: O(length of text * length of pattern) at worst, no recursion.
bool wildcardMatch(const std::u32string& pattern, const std::u32string& text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::u32string::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::u32string::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// `text` in the platform's wide form (UTF-32 or UTF-16), as std::wregex
// reads it.
std::wstring wide(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strToWCS(nullptr, 0, &length, text.getBuffer(), text.length(), &status);
  std::wstring converted(static_cast<std::size_t>(length), L'\0');
  status = U_ZERO_ERROR;
  u_strToWCS(converted.data(), length, nullptr, text.getBuffer(), text.length(), &status);
  return converted;
}

class Matcher : public ServiceObject<QSKIRegExpInterface> {
 protected:
  Matcher(const char* className, std::string pattern)
      : ServiceObject(std::string("QSK.Util.RegularExpressionFactory:") + className),
        pattern_(std::move(pattern)) {}
  ~Matcher() override = default;

  // Success when `matched`, else the failure naming `text` and the pattern.
  QSKResult_22_9 verdict(bool matched, const icu::UnicodeString& text) const {
    if (matched) return QSKResult_22_9();
    return failure(regExpTable(), kNoMatch, {excerpt(utf8(text)), pattern_});
  }

  const std::string pattern_;  // UTF-8, for messages
};

// Thread-safe: matching reads only the immutable pattern.
class WildcardMatcher final : public Matcher {
 public:
  WildcardMatcher(const icu::UnicodeString& pattern, bool caseSensitive)
      : Matcher("WildcardMatcher", utf8(pattern)),
        caseSensitive_(caseSensitive),
        points_(codePoints(pattern, caseSensitive)) {}

  QSKResult_22_9 match(const icu::UnicodeString& text) override {
    return verdict(wildcardMatch(points_, codePoints(text, caseSensitive_)), text);
  }

 private:
  ~WildcardMatcher() override = default;

  const bool caseSensitive_;
  const std::u32string points_;
};

// Thread-safe: std::regex_match only reads the compiled expression.
class EcmaScriptMatcher final : public Matcher {
 public:
  // REQUIRES: `regex` compiled from `pattern`.
  EcmaScriptMatcher(std::string pattern, std::wregex regex)
      : Matcher("EcmaScriptMatcher", std::move(pattern)), regex_(std::move(regex)) {}

  QSKResult_22_9 match(const icu::UnicodeString& text) override {
    if (text.length() > kMaxGeneralLength) {
      return failure(regExpTable(), kTextTooLong,
                     {excerpt(utf8(text)), pattern_, std::to_string(kMaxGeneralLength)});
    }
    try {
      return verdict(std::regex_match(wide(text), regex_), text);
    } catch (const std::regex_error& error) {
      return failure(regExpTable(), kGaveUp, {excerpt(utf8(text)), pattern_, error.what()});
    }
  }

 private:
  ~EcmaScriptMatcher() override = default;

  const std::wregex regex_;
};

class RegExpFactory final : public ServiceObject<QSKIRegExpFactoryInterface> {
 public:
  RegExpFactory() : ServiceObject("QSK.Util.RegularExpressionFactory:RegExpFactory") {}

  QSKResult_22_9 createRegExp(const icu::UnicodeString& pattern, bool wildcard, bool caseSensitive,
                              QSKSmartPointer<QSKIRegExpInterface>& matcher) override {
    matcher.release();
    if (wildcard) {
      matcher =
          QSKSmartPointer<QSKIRegExpInterface>::adopt(new WildcardMatcher(pattern, caseSensitive));
      return QSKResult_22_9();
    }
    std::string text = utf8(pattern);
    if (pattern.length() > kMaxGeneralLength) {
      return failure(
          regExpTable(), kBadPattern,
          {excerpt(text), "longer than " + std::to_string(kMaxGeneralLength) + " characters"});
    }
    auto flags = std::regex_constants::ECMAScript;
    if (!caseSensitive) flags |= std::regex_constants::icase;
    try {
      std::wregex regex(wide(pattern), flags);
      matcher = QSKSmartPointer<QSKIRegExpInterface>::adopt(
          new EcmaScriptMatcher(std::move(text), std::move(regex)));
    } catch (const std::regex_error& error) {
      return failure(regExpTable(), kBadPattern, {text, error.what()});
    }
    return QSKResult_22_9();
  }

 private:
  ~RegExpFactory() override = default;
};

}  // namespace

QSKIService newRegExpFactory() {
  return QSKIService::adopt(static_cast<QSKIServiceAccess*>(new RegExpFactory));
}

}  // namespace QSK::Services::detail
