#include "qsk/string_utility.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QSK::StringUtility::BaseStringUtility& util() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// Copied into a vector so that gtest can compare and print the pieces.
std::vector<std::string> toVector(const QSKSequence<std::string>& pieces) {
  return std::vector<std::string>(pieces.begin(), pieces.end());
}

TEST(StringUtility, Split) {
  using V = std::vector<std::string>;
  static const struct {
    const char* name;
    const char* text;
    const char* delimiter;
    // A limit of 0 or below means no limit. Otherwise it is the largest number of pieces, the last
    // of which takes the unsplit rest.
    std::int32_t limit;
    // Skipped pieces do not use up the limit: splitting ",a,,b,c" with limit 2 drops the empty
    // start, keeps "a", and then takes ",b,c" whole, its leading delimiter included.
    bool skipEmpty;
    V pieces;
  } cases[] = {
      {"plain", "a,b,,c", ",", -1, false, V{"a", "b", "", "c"}},
      {"skip empty", ",a,b,,c,", ",", -1, true, V{"a", "b", "c"}},
      {"edges kept", ",a,", ",", -1, false, V{"", "a", ""}},
      {"no delimiter in text", "abc", ",", -1, false, V{"abc"}},
      {"empty text", "", ",", -1, false, V{}},
      {"only delimiters skipped", ",,", ",", -1, true, V{}},
      {"empty delimiter", "a,b", "", -1, false, V{"a,b"}},
      {"long delimiter", "a::b:c::", "::", -1, false, V{"a", "b:c", ""}},
      {"limit keeps rest", "a,b,c,d", ",", 2, false, V{"a", "b,c,d"}},
      {"limit one", "a,b", ",", 1, false, V{"a,b"}},
      {"limit counts kept pieces", ",a,,b,c", ",", 2, true, V{"a", ",b,c"}},
      {"limit above count", "a,b", ",", 5, false, V{"a", "b"}},
      {"limit zero is none", "a,b", ",", 0, false, V{"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toVector(util().split(c.text, c.delimiter, c.limit, c.skipEmpty)), c.pieces)
        << c.name;
  }
}

TEST(StringUtility, Strip) {
  static const struct {
    const char* name;
    const char* text;
    const char* stripped;
  } cases[] = {
      {"both ends", " \t\r\n\f\vab c\v\f\n\r\t ", "ab c"},
      {"nothing to do", "abc", "abc"},
      {"all blank", " \t\n", ""},
      {"empty", "", ""},
      {"inner kept", "a \t b", "a \t b"},
  };
  for (const auto& c : cases) {
    // strip works in place and needs a string of its own.
    std::string text = c.text;
    util().strip(text);
    EXPECT_EQ(text, c.stripped) << c.name;
  }
}

TEST(StringUtility, Join) {
  QSKSequence<icu::UnicodeString> pieces;
  EXPECT_EQ(util().join(pieces, ", "), icu::UnicodeString());
  pieces.append("a");
  EXPECT_EQ(util().join(pieces, ", "), icu::UnicodeString("a"));
  pieces.append("");
  pieces.append("c");
  // An empty piece still gets its separators, so the two stand side by side.
  EXPECT_EQ(util().join(pieces, ", "), icu::UnicodeString("a, , c"));
}

TEST(StringUtility, Conversions) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC");
  EXPECT_EQ(util().stringFromUString(text, true), "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC");
  // Without UTF-8, code points up to 0xFF become one byte each, and the euro sign, U+20AC, becomes
  // a question mark.
  EXPECT_EQ(util().stringFromUString(text, false), "Gr\xFC\xDF\x65 ?");
  EXPECT_EQ(util().ustringFromString("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC"), text);

  icu::UnicodeString lone;
  // A lead surrogate followed by x forms no pair, so UTF-8 output replaces it with U+FFFD, the
  // bytes EF BF BD.
  lone.append(static_cast<UChar>(0xD800)).append(static_cast<UChar>('x'));
  EXPECT_EQ(util().stringFromUString(lone, true), "\xEF\xBF\xBDx");
  EXPECT_EQ(util().stringFromUString(lone, false), "?x");

  // The length is given explicitly, as a view built from the bare literal would end at the NUL.
  EXPECT_EQ(util().ustringFromString(std::string_view("a\0b", 3)).length(), 3);
}

// Names of files may hold any bytes: each byte that is not UTF-8 travels as
// a surrogate of its own and comes back as itself, and no other text
// converts to the same UnicodeString.
TEST(StringUtility, BytesThatAreNotUtf8ComeBackUnchanged) {
  using Units = std::vector<UChar>;
  const std::string longAscii(200, 'x');
  static const struct {
    const char* name;
    std::string bytes;
    Units units;  // empty: skip the check of the units
  } cases[] = {
      {"a Latin-1 byte", "caf\xE9", Units{'c', 'a', 'f', 0xDCE9}},
      {"the same name with U+FFFD", "caf\xEF\xBF\xBD", Units{'c', 'a', 'f', 0xFFFD}},
      {"0xFF", "\xFF", Units{0xDCFF}},
      {"an overlong form", "\xC0\xBC", Units{0xDCC0, 0xDCBC}},
      {"an encoded surrogate", "\xED\xA0\x80", Units{0xDCED, 0xDCA0, 0xDC80}},
      {"the encoded form of a byte's own surrogate", "\xED\xB3\xBF", Units{0xDCED, 0xDCB3, 0xDCBF}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Units{0xDCF4, 0xDC90, 0xDC80, 0xDC80}},
      {"a sequence cut short by its end", "a\xE2\x82", Units{'a', 0xDCE2, 0xDC82}},
      {"a sequence cut short by ASCII", "\xE2\x82z", Units{0xDCE2, 0xDC82, 'z'}},
      {"a stray continuation byte before a character", "\x80\xF0\x9F\x98\x80",
       Units{0xDC80, 0xD83D, 0xDE00}},
      {"late in a long text", longAscii + "\xFF", Units{}},
  };
  for (const auto& c : cases) {
    const icu::UnicodeString converted = util().ustringFromString(c.bytes);
    if (!c.units.empty()) {
      EXPECT_EQ(Units(converted.getBuffer(), converted.getBuffer() + converted.length()), c.units)
          << c.name;
    }
    EXPECT_EQ(util().stringFromUString(converted, true), c.bytes) << c.name;
    std::string reused = "left over from an earlier, longer conversion" + longAscii;
    util().utf8FromUString(converted, reused);
    EXPECT_EQ(reused, c.bytes) << c.name;
  }
  EXPECT_NE(util().ustringFromString("caf\xE9"), util().ustringFromString("caf\xEF\xBF\xBD"));

  // Surrogates that stand for no byte have no UTF-8 form.
  for (const UChar unit : {UChar{0xD800}, UChar{0xDBFF}, UChar{0xDC7F}, UChar{0xDD00}}) {
    icu::UnicodeString lone;
    lone.append(unit).append(static_cast<UChar>('x'));
    EXPECT_EQ(util().stringFromUString(lone, true), "\xEF\xBF\xBDx")
        << std::hex << static_cast<int>(unit);
  }
}

// Well-formed text converts as ICU's converters convert it, also when the
// first non-ASCII unit comes late or the text outgrows a string's own buffer.
TEST(StringUtility, ConversionsMatchIcu) {
  const std::string longAscii(200, 'x');
  static const struct {
    const char* name;
    std::string utf8;
  } cases[] = {
      {"empty", ""},
      {"ascii", "node_classes.bignode.max_processes"},
      {"ascii beyond the inline buffer", longAscii},
      {"highest ascii unit", "a\x7F"},
      {"two-byte character last", longAscii + "\xC3\xBC"},
      {"three-byte character first", "\xE2\x82\xAC" + longAscii},
      {"latin-1 range", "\xC2\x80\xC3\xBF"},
      {"four-byte character late", longAscii + "\xF0\x9F\x98\x80"},
      {"embedded NUL", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const icu::UnicodeString reference = icu::UnicodeString::fromUTF8(c.utf8);
    const icu::UnicodeString converted = util().ustringFromString(c.utf8);
    EXPECT_EQ(converted, reference) << c.name;
    std::string back;
    // toUTF8String appends, so `back` has to start empty.
    reference.toUTF8String(back);
    EXPECT_EQ(util().stringFromUString(reference, true), back) << c.name;
    std::string reused = "left over from an earlier, longer conversion" + longAscii;
    util().utf8FromUString(reference, reused);
    EXPECT_EQ(reused, back) << c.name;
  }
  icu::UnicodeString bogus;
  // A bogus string has no buffer to read; the conversion gives empty text for it.
  bogus.setToBogus();
  EXPECT_EQ(util().stringFromUString(bogus, true), "");
}

// Records keep the texts converted for them: a string that has to grow gets
// exactly the room its text needs, not the doubled capacity that growing in
// place gives; one that has room keeps its buffer.
TEST(StringUtility, ConversionIntoAStringThatMustGrowTakesExactlyItsSize) {
  const std::size_t inline_capacity = std::string().capacity();
  static const struct {
    const char* name;
    std::string utf8;
  } cases[] = {
      {"ascii just beyond the inline buffer", std::string(inline_capacity + 1, 'a')},
      {"ascii short of twice the inline buffer", std::string(2 * inline_capacity - 1, 'b')},
      {"two-byte characters", std::string(20, 'c') + "\xC3\xBC\xC3\xBC"},
      {"a four-byte character", "\xF0\x9F\x98\x80" + std::string(18, 'd')},
      {"a byte that is not UTF-8", std::string(18, 'e') + "\xFF"},
  };
  for (const auto& c : cases) {
    const icu::UnicodeString text = util().ustringFromString(c.utf8);
    std::string fresh;
    util().utf8FromUString(text, fresh);
    EXPECT_EQ(fresh, c.utf8) << c.name;
    EXPECT_EQ(fresh.capacity(), c.utf8.size()) << c.name;
    EXPECT_EQ(util().stringFromUString(text, true).capacity(), c.utf8.size()) << c.name;

    std::string roomy(4 * c.utf8.size(), 'x');
    const std::size_t roomy_capacity = roomy.capacity();
    util().utf8FromUString(text, roomy);
    EXPECT_EQ(roomy, c.utf8) << c.name;
    EXPECT_EQ(roomy.capacity(), roomy_capacity) << c.name << ": the buffer is kept";
  }
}

TEST(StringUtility, Numbers) {
  EXPECT_EQ(util().stringFromInt32(-42, false), "-42");
  // Zero still yields one digit.
  EXPECT_EQ(util().stringFromInt32(0, true), "0");
  EXPECT_EQ(util().stringFromInt32(255, true), "ff");
  // Hex shows the bits of the two's complement form, so -1 fills all eight digits, while 255 above
  // gets no leading zeros.
  EXPECT_EQ(util().stringFromInt32(-1, true), "ffffffff");
  EXPECT_EQ(util().stringFromInt64(INT64_MIN, false), "-9223372036854775808");
  EXPECT_EQ(util().stringFromInt64(0x1234567890ABCDEF, true), "1234567890abcdef");
}

}  // namespace
