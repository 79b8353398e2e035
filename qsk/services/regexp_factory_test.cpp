// "QSK.Util.RegularExpressionFactory": wildcard and general patterns.
#include <span>
#include <string>

#include "qsk/services/regexp.h"
#include "testing/services_fixture.h"

namespace QSK::Services::detail {
namespace {

using QSK::Util::RegExp::QSKIRegExpFactoryInterface;
using QSK::Util::RegExp::QSKIRegExpInterface;

// Reaches the factory through the host's service lookup, so these tests cover its registration and
// interface narrowing as well as the matching itself.
class RegExpFactoryTest : public ServicesTest {
 protected:
  // The base set-up must run first: it registers the services that the lookup then finds. A fatal
  // failure here keeps the test body from running, so tests can use factory_ unchecked.
  void SetUp() override {
    ServicesTest::SetUp();
    factory_ = service<QSKIRegExpFactoryInterface>("QSK.Util.RegularExpressionFactory");
    ASSERT_NE(factory_.get(), nullptr);
  }

  // Returns a value, which rules out ASSERT macros here: a refused pattern is recorded as a
  // failure and a null handle comes back, so expectMatches checks it before use.
  QSKSmartPointer<QSKIRegExpInterface> make(const std::string& pattern, bool wildcard,
                                            bool caseSensitive) {
    QSKSmartPointer<QSKIRegExpInterface> matcher;
    const QSKResult_22_9 made =
        factory_->createRegExp(u(pattern), wildcard, caseSensitive, matcher);
    EXPECT_TRUE(made.ok()) << pattern << ": " << made.toString(0, 1);
    return matcher;
  }

  struct MatchCase {
    const char* pattern;
    bool caseSensitive;
    const char* text;
    bool matches;
  };
  // Each case's pattern, made as a wildcard or a general pattern, matched
  // against its text.
  void expectMatches(std::span<const MatchCase> cases, bool wildcard) {
    for (const auto& c : cases) {
      auto matcher = make(c.pattern, wildcard, c.caseSensitive);
      // Leaves only this helper, skipping its remaining cases; the calling test goes on.
      ASSERT_NE(matcher.get(), nullptr) << c.pattern;
      EXPECT_EQ(matcher->match(u(c.text)).ok(), c.matches) << c.pattern << " ~ " << c.text;
    }
  }

  QSKSmartPointer<QSKIRegExpFactoryInterface> factory_;
};

TEST_F(RegExpFactoryTest, Wildcards) {
  static const MatchCase cases[] = {
      {"*", true, "", true},
      {"*", true, "any service", true},
      {"svc*", true, "svcA", true},
      {"svc*", true, "xsvcA", false},
      {"s?c", true, "sac", true},
      {"s?c", true, "sc", false},
      {"a*b*c", true, "aXbYc", true},
      {"a*b*c", true, "abc", true},
      {"a*b*c", true, "acb", false},
      {"*a*a*b", true, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"*.xml", true, "a.xml", true},
      {"*.xml", true, "axml", false},
      {"[a]+(b)", true, "[a]+(b)", true},
      {"[a]+(b)", true, "ab", false},
      {"?", true, "\xC3\xA9", true},
      {"?", true, "\xF0\x9F\x98\x80", true},
      {"??", true, "\xF0\x9F\x98\x80", false},
      {"SVC*", true, "svcA", false},
      {"SVC*", false, "svcA", true},
      {"\xC3\x89*", false,
       "\xC3\xA9"
       "cole",
       true},
      {"\xC3\x89*", true,
       "\xC3\xA9"
       "cole",
       false},
  };
  expectMatches(cases, true);
  // Long texts need no recursion.
  EXPECT_TRUE(make("a*", true, true)->match(u("a" + std::string(1 << 20, 'x'))).ok());
}

TEST_F(RegExpFactoryTest, GeneralPatternsAreEcmaScript) {
  static const MatchCase cases[] = {
      {"sv[cd]\\d+", true, "svc12", true},
      {"sv[cd]\\d+", true, "svc", false},
      {"a|b", true, "a", true},
      {"a|b", true, "ab", false},  // the whole text must match
      {"ABC", false, "abc", true},
      {"ABC", true, "abc", false},
      {".", true, "\xC3\xA9", true},
  };
  expectMatches(cases, false);
}

TEST_F(RegExpFactoryTest, FailuresNameTextAndPattern) {
  EXPECT_EQ(make("svc*", true, true)->match(u("xsvc")).toString(0, 1),
            "QSKRegExpErrors(1): \"xsvc\" does not match the pattern \"svc*\"");

  // Status 2 is kBadPattern. The reason after the colon is the regex library's own wording, so
  // only the prefix is compared: rfind from position 0 returns 0 just when the message starts with
  // it.
  QSKSmartPointer<QSKIRegExpInterface> matcher;
  const QSKResult_22_9 bad = factory_->createRegExp(u("(a"), false, true, matcher);
  EXPECT_EQ(bad.status(), 2);
  EXPECT_EQ(bad.toString(0, 0).rfind("bad regular expression \"(a\": ", 0), 0u)
      << bad.toString(0, 0);
  EXPECT_EQ(matcher.get(), nullptr);

  // One character over kMaxGeneralLength (1024). The same string is refused as a pattern before
  // compiling, with status 2, and as a text before matching, with status 3 (kTextTooLong),
  // although ".*" would match it.
  const std::string tooLong(1025, 'a');
  EXPECT_EQ(factory_->createRegExp(u(tooLong), false, true, matcher).status(), 2);
  EXPECT_EQ(matcher.get(), nullptr);
  EXPECT_EQ(make(".*", false, true)->match(u(tooLong)).status(), 3)
      << "texts that could exhaust the matcher's stack are refused";
}

}  // namespace
}  // namespace QSK::Services::detail
