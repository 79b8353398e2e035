/*
 * Table-driven checks of the three decoders and of the two blank helpers. Decoder cases go through
 * decode(), which picks the function from a Kind and hands it a string that already holds text, so
 * each full comparison also shows that the functions append and do not overwrite. Accepted input
 * is compared by its output, refused input by the offset of the fault and by having some message,
 * whose wording is left open. A separate test moves the special bytes through the text, since the
 * position of a byte must not change how it is read.
 */
#include "xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace QSK::Services::detail {
namespace {

enum class Kind { kCharacterData, kAttribute, kCdata };

struct Decoded {
  bool ok = true;
  std::string out;
  TextError error;
};

// appendCdata has neither a return value nor an error to fill, so for kCdata `ok` keeps its
// initial true and `error` stays empty.
Decoded decode(Kind kind, const std::string& raw) {
  Decoded d;
  d.out = "kept:";  // what is there already stays in front
  switch (kind) {
    case Kind::kCharacterData:
      d.ok = appendCharacterData(raw, d.out, d.error);
      break;
    case Kind::kAttribute:
      d.ok = appendAttributeValue(raw, d.out, d.error);
      break;
    case Kind::kCdata:
      appendCdata(raw, d.out);
      break;
  }
  return d;
}

// Expected strings are UTF-8 bytes: &#8364; is U+20AC and comes out as E2 82 AC. A literal CR
// turns into LF, but &#13; stays a CR, because only raw line ends are normalised. In an attribute
// CR LF gives one blank, not two.
TEST(XmlTextTest, DecodesLineEndsAndReferences) {
  static const struct {
    const char* name;
    Kind kind;
    std::string raw;
    std::string decoded;
  } cases[] = {
      {"plain", Kind::kCharacterData, "plain text", "plain text"},
      {"empty", Kind::kCharacterData, "", ""},
      {"CR LF and lone CR", Kind::kCharacterData, "a\r\nb\rc\n\r\n", "a\nb\nc\n\n"},
      {"predefined entities", Kind::kCharacterData, "&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"decimal and hexadecimal references", Kind::kCharacterData, "&#65;&#x42;&#x00e4;&#8364;",
       "AB\xC3\xA4\xE2\x82\xAC"},
      {"a reference past the basic plane", Kind::kCharacterData, "&#x1F600;", "\xF0\x9F\x98\x80"},
      {"the last code point", Kind::kCharacterData, "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"a reference to a line end", Kind::kCharacterData, "&#13;&#10;", "\r\n"},
      {"brackets that close nothing", Kind::kCharacterData, "]] ]>", "]] ]>"},
      {"attribute blanks", Kind::kAttribute, "a\tb\nc\r\nd\re", "a b c d e"},
      {"attribute references keep their characters", Kind::kAttribute, "&#9;&#10;&lt;", "\t\n<"},
      {"CDATA keeps references and markup", Kind::kCdata, "&amp; <a> ]]> &x;", "&amp; <a> ]]> &x;"},
      {"CDATA line ends", Kind::kCdata, "a\r\nb\rc", "a\nb\nc"},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.kind, c.raw);
    EXPECT_TRUE(d.ok) << c.name << ": " << d.error.problem;
    EXPECT_EQ(d.out, "kept:" + c.decoded) << c.name;
  }
}

// The offset is that of the construct's first byte, not of the place where decoding gave up:
// "x&lt" runs out at 4, yet the fault is at 1. The twenty-digit reference is more than 64 bits
// hold, so a sum that wrapped around could pass for a valid code point.
TEST(XmlTextTest, RefusesWhatXmlForbidsAtItsOffset) {
  static const struct {
    const char* name;
    Kind kind;
    std::string raw;
    std::size_t at;
  } cases[] = {
      {"a bare ampersand", Kind::kCharacterData, "a & b", 2},
      {"an ampersand at the end", Kind::kCharacterData, "ab&", 2},
      {"an unterminated entity", Kind::kCharacterData, "x&lt", 1},
      {"an undefined entity", Kind::kCharacterData, "ok &nbsp;", 3},
      {"a character reference without digits", Kind::kCharacterData, "&#;", 0},
      {"a decimal reference with hex digits", Kind::kCharacterData, "&#1a;", 0},
      {"a reference to NUL", Kind::kCharacterData, "..&#0;", 2},
      {"a reference to a C0 control", Kind::kCharacterData, "&#x1B;", 0},
      {"a reference to a surrogate", Kind::kCharacterData, "&#xD800;", 0},
      {"a reference to U+FFFE", Kind::kCharacterData, "&#xFFFE;", 0},
      {"a reference past the last code point", Kind::kCharacterData, "&#x110000;", 0},
      {"a reference far past it", Kind::kCharacterData, "&#99999999999999999999;", 0},
      {"the CDATA end in character data", Kind::kCharacterData, "a]]>b", 1},
      {"a less-than in an attribute", Kind::kAttribute, "a<b", 1},
      {"a bare ampersand in an attribute", Kind::kAttribute, "&", 0},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.kind, c.raw);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_EQ(d.error.at, c.at) << c.name;
    EXPECT_FALSE(d.error.problem.empty()) << c.name;
  }
}

// Plain runs are skipped a word at a time: a special byte must be found at
// every position within and across words.
TEST(XmlTextTest, FindsSpecialBytesAtEveryPosition) {
  static const struct {
    const char* name;
    Kind kind;
    std::string special;
    std::string decoded;  // empty: refused
  } cases[] = {
      {"CR", Kind::kCharacterData, "\r", "\n"},
      {"CR LF", Kind::kCharacterData, "\r\n", "\n"},
      {"reference", Kind::kCharacterData, "&amp;", "&"},
      {"CDATA end", Kind::kCharacterData, "]]>", ""},
      {"attribute tab", Kind::kAttribute, "\t", " "},
      {"attribute line feed", Kind::kAttribute, "\n", " "},
      {"attribute less-than", Kind::kAttribute, "<", ""},
  };
  for (const auto& c : cases) {
    // If a word has eight bytes, 0 to 17 covers each position in two words and the start of a
    // third; at 6, "]]>" lies across the first boundary. The `after` lengths end the text at the
    // special bytes, one byte later, or more than a word later.
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{9}}) {
        const std::string raw = std::string(before, 'x') + c.special + std::string(after, 'y');
        const Decoded d = decode(c.kind, raw);
        const std::string where = std::string(c.name) + " after " + std::to_string(before);
        // On refusal `out` holds an unspecified part of the text, so only the offset is compared.
        if (c.decoded.empty()) {
          EXPECT_FALSE(d.ok) << where;
          EXPECT_EQ(d.error.at, before) << where;
        } else {
          EXPECT_TRUE(d.ok) << where;
          EXPECT_EQ(d.out, "kept:" + std::string(before, 'x') + c.decoded + std::string(after, 'y'))
              << where;
        }
      }
    }
  }
}

TEST(XmlTextTest, BlanksAreTheFourXmlOnes) {
  // The counter is an int so that the loop can end after 255; as a char, the upper half is
  // negative where char is signed.
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    EXPECT_EQ(isXmlBlank(static_cast<char>(c)), blank) << c;
  }
  EXPECT_EQ(firstNonBlank(" \t\r\nx "), 4u);
  EXPECT_EQ(firstNonBlank(" \t\r\n"), std::string_view::npos);
  EXPECT_EQ(firstNonBlank(""), std::string_view::npos);
  // A vertical tab is white space to std::isspace but not to XML.
  EXPECT_EQ(firstNonBlank("\vx"), 0u);
}

}  // namespace
}  // namespace QSK::Services::detail
