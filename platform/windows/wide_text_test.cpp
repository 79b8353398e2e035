/*
 * Checks the UTF-8 and UTF-16 conversions with tables of named cases: texts that must convert
 * exactly in both directions, then texts that strict conversion must refuse. A last test runs the
 * replacing form over one string that mixes both kinds.
 */
#include "wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace QSK::Platform::detail {
namespace {

TEST(WideText, CarriesEveryWindowsNameBothWays) {
  static const struct {
    const char* name;
    std::string text;
    std::wstring wide;
  } cases[] = {
      {"ASCII", "NCC.xml", L"NCC.xml"},
      {"two and three bytes", "caf\xC3\xA9 \xE2\x82\xAC", L"caf\u00E9 \u20AC"},
      {"a character above U+FFFF", "\xF0\x90\x80\x80", L"\xD800\xDC00"},
      {"a lone lead surrogate", "caf\xED\xA0\x80.xml", L"caf\xD800.xml"},
      {"a lone trail surrogate", "caf\xED\xB2\x80.xml", L"caf\xDC80.xml"},
      {"a lead surrogate at the end", "a\xED\xAF\xBF", L"a\xDBFF"},
      {"a trail surrogate before a lead one", "\xED\xB0\x80\xED\xA0\x80", L"\xDC00\xD800"},
      {"U+FFFD itself", "caf\xEF\xBF\xBD.xml", L"caf\xFFFD.xml"},
  };
  for (const auto& c : cases) {
    std::wstring wide;
    // Stops at the first refusal, since `wide` would then hold only part of the text.
    ASSERT_TRUE(toWide(c.text, wide)) << c.name;
    EXPECT_EQ(wide, c.wide) << c.name;
    // Starts from the expected units, not the converted ones, so each direction is checked by
    // itself.
    EXPECT_EQ(toUtf8(c.wide), c.text) << c.name;
  }
}

TEST(WideText, RefusesTextsThatNameNothing) {
  static const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a Latin-1 byte", "caf\xE9.xml"},
      {"an overlong form", "\xC0\xAF"},
      {"a sequence cut short", "a\xED\xA0"},
      {"a continuation byte alone", "\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      // The character has one form only, its four bytes.
      {"a pair as two surrogates", "\xED\xA0\x80\xED\xB0\x80"},
  };
  for (const auto& c : cases) {
    std::wstring wide;
    EXPECT_FALSE(toWide(c.text, wide)) << c.name;
  }
}

TEST(WideText, ReplacesEachByteThatNoWindowsTextHoldsWhenAsked) {
  // The lead surrogate is already written when the trail's bytes are refused, so D800 stays and
  // ED, B0 and 80 give one U+FFFD each.
  EXPECT_EQ(toWideReplacing("caf\xE9 \xED\xA0\x80\xED\xB0\x80 \xC3"),
            L"caf\xFFFD \xD800\xFFFD\xFFFD\xFFFD \xFFFD");
}

}  // namespace
}  // namespace QSK::Platform::detail
