/*
 * Checks decoding and name scanning through tables of inputs and expected results. A small adapter
 * runs whichever append function a row names and gathers result, output and error, so one loop
 * serves all three. The decoding tests cover accepted text, refused text with its offset, and
 * special bytes at shifting positions; the name tests cover range edges, fault messages and
 * blanks. Rows carry a label or code that is printed on failure, so a failing row can be found
 * without a debugger.
 */
#include "xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace QSK::Services::detail {
namespace {

// Selects the public function under test; the Context enum in xml_text.cpp is local to that file
// and cannot be used here.
enum class Kind { kCharacterData, kAttribute, kCdata };

// `ok` starts as true because appendCdata returns nothing: a CDATA row counts as accepted.
struct Decoded {
  bool ok = true;
  std::string out;
  TextError error;
};

// Every expected output must start with the prefix set here, which shows that the functions append
// and do not overwrite.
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

// Line ends written literally are normalised, while those written as references are kept: "\r\n"
// becomes "\n", but "&#13;&#10;" gives "\r\n". The attribute rows show the same split, a literal
// tab turning into a blank and "&#9;" staying a tab. The numeric references reach each UTF-8
// length from one byte to four.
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
    // Prints the problem text, so a row refused by mistake tells its reason.
    EXPECT_TRUE(d.ok) << c.name << ": " << d.error.problem;
    EXPECT_EQ(d.out, "kept:" + c.decoded) << c.name;
  }
}

// For a reference the expected offset is that of its "&", not of the character that spoils it:
// "&#1a;" fails at 0 although the "a" is at 3. The row with twenty nines guards against overflow:
// the value stops growing at 9999999, already past 0x10FFFF, instead of wrapping round to
// something valid.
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
    // Asks only that there is a message, so the wording can change without touching this table.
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
    // An empty string can serve as the mark for refusal because no accepted row here decodes to
    // nothing.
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
    // Up to 17 leading bytes move the special one through two whole words and into a third. With 7
    // in front, CR LF straddles the first word boundary, and with 6 or 7 so does "]]>".
    for (std::size_t before = 0; before <= 17; ++before) {
      // With nothing behind it the special byte falls at the end, where words can no longer be
      // loaded; nine bytes leave at least one whole word of plain text to skip after it.
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{9}}) {
        const std::string raw = std::string(before, 'x') + c.special + std::string(after, 'y');
        const Decoded d = decode(c.kind, raw);
        const std::string where = std::string(c.name) + " after " + std::to_string(before);
        if (c.decoded.empty()) {
          EXPECT_FALSE(d.ok) << where;
          // The filler is one byte per character, so the fault's offset equals the number of
          // leading bytes.
          EXPECT_EQ(d.error.at, before) << where;
        } else {
          EXPECT_TRUE(d.ok) << where;
          // Comparing the whole output also catches filler that was dropped or copied twice around
          // the special byte.
          EXPECT_EQ(d.out, "kept:" + std::string(before, 'x') + c.decoded + std::string(after, 'y'))
              << where;
        }
      }
    }
  }
}

// Encodes without checking, so that codes which are not XML characters, such as U+FFFF, can be
// tried as well. It does not share code with the encoder in xml_text.cpp. Surrogates must stay out
// of the table, as they have no well-formed UTF-8 form.
std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

// Both sides of every edge of XML 1.0's NameStartChar and NameChar ranges.
TEST(XmlTextTest, NamesFollowTheNameCharacterRanges) {
  // kInside means allowed after the first character but not as the first; kAnywhere means allowed
  // in both places.
  enum Class { kNone, kInside, kAnywhere };
  static const struct {
    char32_t code;
    Class allowed;
  } cases[] = {
      {'-', kInside},       {'.', kInside},      {'/', kNone},       {'0', kInside},
      {'9', kInside},       {':', kAnywhere},    {';', kNone},       {'@', kNone},
      {'A', kAnywhere},     {'Z', kAnywhere},    {'[', kNone},       {'^', kNone},
      {'_', kAnywhere},     {'`', kNone},        {'a', kAnywhere},   {'z', kAnywhere},
      {'{', kNone},         {0x7F, kNone},       {0x80, kNone},      {0xB6, kNone},
      {0xB7, kInside},      {0xB8, kNone},       {0xBF, kNone},      {0xC0, kAnywhere},
      {0xD6, kAnywhere},    {0xD7, kNone},       {0xD8, kAnywhere},  {0xF6, kAnywhere},
      {0xF7, kNone},        {0xF8, kAnywhere},   {0x2FF, kAnywhere}, {0x300, kInside},
      {0x36F, kInside},     {0x370, kAnywhere},  {0x37D, kAnywhere}, {0x37E, kNone},
      {0x37F, kAnywhere},   {0x1FFF, kAnywhere}, {0x2000, kNone},    {0x200B, kNone},
      {0x200C, kAnywhere},  {0x200D, kAnywhere}, {0x200E, kNone},    {0x203E, kNone},
      {0x203F, kInside},    {0x2040, kInside},   {0x2041, kNone},    {0x206F, kNone},
      {0x2070, kAnywhere},  {0x218F, kAnywhere}, {0x2190, kNone},    {0x2BFF, kNone},
      {0x2C00, kAnywhere},  {0x2FEF, kAnywhere}, {0x2FF0, kNone},    {0x3000, kNone},
      {0x3001, kAnywhere},  {0xD7FF, kAnywhere}, {0xE000, kNone},    {0xF8FF, kNone},
      {0xF900, kAnywhere},  {0xFDCF, kAnywhere}, {0xFDD0, kNone},    {0xFDEF, kNone},
      {0xFDF0, kAnywhere},  {0xFFFD, kAnywhere}, {0xFFFF, kNone},    {0x10000, kAnywhere},
      {0xEFFFF, kAnywhere}, {0xF0000, kNone},    {0x10FFFF, kNone},
  };
  for (const auto& c : cases) {
    const std::string character = utf8Of(c.code);
    const std::string where = "code point " + std::to_string(c.code);
    // The "=" is no name character and stops the scan, so the length is that of the tested
    // character alone. For U+00B7, which is kInside and two bytes long, this line expects 0 and
    // the next one 3.
    EXPECT_EQ(nameLength(character + "="), c.allowed == kAnywhere ? character.size() : 0) << where;
    // The leading "a" is a valid start, so a refused character still leaves a name of length 1.
    EXPECT_EQ(nameLength("a" + character + "="), c.allowed != kNone ? 1 + character.size() : 1)
        << where;
  }
}

// Offsets count bytes, not characters: in the row with U+00D7 the fault is the second character
// but lies at 2, behind a two-byte one. The name starting with U+00B7 is written as two literals
// because "\xB7a" would be read as a single, longer hex escape.
TEST(XmlTextTest, NameFaultsSayWhichCharacterAndWhere) {
  static const struct {
    std::string name;
    std::size_t at;  // npos: a name
    const char* problem;
  } cases[] = {
      {"a\xC3\xA9\xC2\xB7-1", std::string_view::npos, ""},
      {"\xC2\xB7"
       "a",
       0, "character U+00B7 cannot start a name"},
      {"-a", 0, "character U+002D cannot start a name"},
      {"\xC3\xA9\xC3\x97", 2, "character U+00D7 cannot be part of a name"},
      {"ab\xE2\x86\x90", 2, "character U+2190 cannot be part of a name"},
      {"a\xFF", 1, "byte 0xFF is not part of a well-formed UTF-8 character"},
      {"", 0, "a name is missing"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(nameFault(c.name, problem), c.at) << c.name;
    // Also holds for the valid name, whose expected text is empty: nameFault leaves `problem`
    // untouched when it finds nothing.
    EXPECT_EQ(problem, c.problem) << c.name;
  }
}

TEST(XmlTextTest, BlanksAreTheFourXmlOnes) {
  // Counts in an int, since a char could not reach 256 to end the loop; the cast then gives every
  // byte value, those above 0x7F included.
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    EXPECT_EQ(isXmlBlank(static_cast<char>(c)), blank) << c;
  }
  EXPECT_EQ(firstNonBlank(" \t\r\nx "), 4u);
  EXPECT_EQ(firstNonBlank(" \t\r\n"), std::string_view::npos);
  EXPECT_EQ(firstNonBlank(""), std::string_view::npos);
  // A vertical tab is white space to the C library's isspace but not to XML, so it is already the
  // first non-blank.
  EXPECT_EQ(firstNonBlank("\vx"), 0u);
}

}  // namespace
}  // namespace QSK::Services::detail
