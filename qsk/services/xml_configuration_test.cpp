// The configuration syntax, through the configuration objects of the real
// configuration manager loading real files.
#include "xml_configuration.h"

#include <cstdint>
#include <string>
#include <vector>

#include "configuration_object.h"
#include "qsk/services/configuration.h"
#include "testing/services_fixture.h"
#include "tests/support/encoded_text.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::kConfigTypeInt64;
using QSK::Framework::kConfigTypeString;
using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationManagerInterface;
using QSK::Testing::latin1Bytes;
using QSK::Testing::utf16Bytes;

// Wraps `inner` in a document element without adding any blank or line end. The document element's
// tag never becomes part of an entry name, so doc("<a>1</a>") gives an entry "a" and not
// "configuration.a". Its own level does count towards kMaxXmlDepth, which leaves 255 levels for
// what `inner` may nest.
std::string doc(const std::string& inner) { return "<configuration>" + inner + "</configuration>"; }

std::string declared(const std::string& encoding, const std::string& rest) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + rest;
}

// A count of zero or less gives an empty string. For dotted names the count is that of the
// separators, so the last component is added by hand: repeated("a.", 254) + "b" has 255
// components.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Fixture that takes a document the whole way: written to a file, loaded through the configuration
// manager's service, then read back through the configuration interface. The parser is never
// called directly, so the tests also cover how its entries and faults come out at the public
// interface. Tests call load() first, then names() on what it returns, and use path_ for the texts
// of expected messages.
class XmlConfigurationTest : public ServicesTest {
 protected:
  // Loads `xml` from a file into a configuration; the load's result goes to
  // `result`.
  QSKSmartPointer<QSKIConfigurationInterface> load(const std::string& xml, QSKResult_22_9& result) {
    // The path is kept because a fault's message begins with it, and the tests need the same text
    // to build what they expect. Every load writes under the same file name, so path_ speaks for
    // the latest load only.
    path_ = dir_.write("config.xml", xml);
    auto manager = service<QSKIConfigurationManagerInterface>("QSK.Framework.ConfigurationManager");
    QSKSmartPointer<QSKIConfigurationInterface> configuration;
    // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value, so they
    // compile only in functions returning void, and this one returns the configuration.
    EXPECT_TRUE(manager->getConfiguration(u("T"), configuration).ok());
    // The call below needs a variable to pass here; no test looks at its value afterwards.
    std::uint64_t generation = 0;
    // The outcome is handed on unchecked, because one group of tests wants success and the other a
    // certain fault. Whoever calls load() must look at `result` before relying on the entries.
    result = configuration->loadFromFile(u(path_), u("T"), 0, 2, generation, 8);
    // Returned after a failed load too, so that the fault tests can see that no entry is left in
    // it.
    return configuration;
  }

  // Lists the entry names in the order the configuration gives them, with no sorting, so comparing
  // with an expected vector checks the order as well. That order is the one in which names first
  // appear in the document: "node_classes.bignode.max_processes" is expected before
  // "node_classes.bignode.description", although the alphabet would turn them round.
  static std::vector<std::string> names(QSKIConfigurationInterface& configuration) {
    QSKSequence<icu::UnicodeString> listed;
    EXPECT_TRUE(configuration.getNames(icu::UnicodeString(), listed).ok());
    std::vector<std::string> texts;
    // UTF-8 text lets names be compared with the byte escapes in the tables and be printed by
    // GoogleTest when they differ.
    for (const icu::UnicodeString& name : listed) texts.push_back(utf8(name));
    return texts;
  }

  // Path of the file written last; empty until load() has run. Expected messages must therefore be
  // put together after the load they belong to.
  std::string path_;
};

// What one entry should look like after a load. One Entry stands for all leaves of the same full
// name, wherever they are in the document: two separate <g> elements with an <s> each make the
// single entry "g.s" with two values.
struct Entry {
  std::string name;
  // One of the kConfigType constants. A leaf without a type attribute is expected as a string,
  // even if its text looks like a number.
  std::int32_t type;
  // True when several leaves share the name, or when a single one says list="true". The attribute
  // list="false" does not prevent a list: <t list="false">b</t><t>c</t> is expected as the list
  // "b", "c".
  bool list;
  // The texts in document order, blanks kept, for integers too: <n type="int"> -42 and a line feed
  // stays " -42\n". An empty vector and one empty string are different results: <a/> is a value
  // with empty text, {""}, while <services list="true"/> is a list without elements, {}. In a
  // longer list such an empty leaf marked as a list adds nothing, but one holding a single blank
  // adds " ".
  std::vector<std::string> values;
};

// Runs each document through load() and compares everything that can be asked about its entries:
// the full list of names, then type, list flag and values of each. A new case needs only a row in
// the table. Cases at the depth limit count the document element: 100 nested <g> and a name
// attribute of 155 components make 255 levels below it, 256 in all, which is the deepest that is
// accepted.
TEST_F(XmlConfigurationTest, DocumentsGiveTheirEntries) {
  static const struct {
    const char* name;
    // A std::string and not a C string, since the UTF-16 documents contain zero bytes, at which a
    // C string would end.
    std::string xml;
    // Must be written in the order in which the names first appear in the document, because the
    // names are compared as an ordered list. A later leaf of a known name extends the earlier
    // entry and does not move it.
    std::vector<Entry> entries;
  } cases[] = {
      {"node classes example",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n  <node_classes>\n"
       "    <bignode>\n      <max_processes type=\"int\">8</max_processes>\n"
       "      <description>  Big iron  </description>\n    </bignode>\n  </node_classes>\n"
       "</configuration>\n",
       {{"node_classes.bignode.max_processes", kConfigTypeInt64, false, {"8"}},
        {"node_classes.bignode.description", kConfigTypeString, false, {"  Big iron  "}}}},
      {"name attribute replaces the tag",
       doc("<entry name=\" RK path \">/opt</entry><g name=\"x.y\"><b>1</b></g>"),
       {{" RK path ", kConfigTypeString, false, {"/opt"}},
        {"x.y.b", kConfigTypeString, false, {"1"}}}},
      {"attribute value normalisation",
       doc("<e name=\"a&#9;b&#10;c\td\r\ne\">v</e>"),
       {{"a\tb\nc d e", kConfigTypeString, false, {"v"}}}},
      {"repeated leaves make one list in document order",
       doc("<a>1</a><b>2</b><a>3</a><g><s>x</s></g><g><s>y</s></g>"),
       {{"a", kConfigTypeString, true, {"1", "3"}},
        {"b", kConfigTypeString, false, {"2"}},
        {"g.s", kConfigTypeString, true, {"x", "y"}}}},
      {"lists longer than the leaves the loader holds back, and names alike in size and last "
       "byte",
       doc(repeated("<a>v</a>", 40) + "<xa>x</xa><ya>y</ya>" + repeated("<a>w</a>", 20)),
       {{"a", kConfigTypeString, true,
         [] {
           // Builds the 60 expected values in two runs. The document has 40 leaves "v", then <xa>
           // and <ya>, then 20 more leaves "w", so the list of "a" has to be continued after other
           // entries came in between. The names xa and ya have the same length and the same last
           // byte, and must still be kept apart.
           std::vector<std::string> values(40, "v");
           values.insert(values.end(), 20, "w");
           return values;
         }()},
        {"xa", kConfigTypeString, false, {"x"}},
        {"ya", kConfigTypeString, false, {"y"}}}},
      {"tag and name attribute meet in one entry",
       doc("<x><y>1</y></x><e name=\"x.y\">2</e>"),
       {{"x.y", kConfigTypeString, true, {"1", "2"}}}},
      {"list attribute",
       doc("<s list=\"true\">a</s><t list=\"false\">b</t><t>c</t>"),
       {{"s", kConfigTypeString, true, {"a"}}, {"t", kConfigTypeString, true, {"b", "c"}}}},
      {"empty list",
       doc("<services list=\"true\"/><more list=\"true\"></more>"),
       {{"services", kConfigTypeString, true, {}}, {"more", kConfigTypeString, true, {}}}},
      {"empty leaf of a list adds nothing, others add their text",
       doc("<s list=\"true\"/><s>a</s><s list=\"true\"> </s>"),
       {{"s", kConfigTypeString, true, {"a", " "}}}},
      {"empty and blank leaves keep their text",
       doc("<a/><b></b><c>  \n </c>"),
       {{"a", kConfigTypeString, false, {""}},
        {"b", kConfigTypeString, false, {""}},
        {"c", kConfigTypeString, false, {"  \n "}}}},
      {"references",
       doc("<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x1F600;</a>"),
       {{"a", kConfigTypeString, false, {"<>&\"'AB\xF0\x9F\x98\x80"}}}},
      {"what XML allows beside what it forbids",
       "<?xml version=\"1.1\" encoding=\"utf-8\" standalone=\"no\"?>\n"
       "<configuration><!----><!-- a - b -->"
       "<e name=\"a]]>b\">\xEF\xBF\xBD\xEF\xB7\x90\xF4\x8F\xBF\xBD</e></configuration>",
       {{"a]]>b", kConfigTypeString, false, {"\xEF\xBF\xBD\xEF\xB7\x90\xF4\x8F\xBF\xBD"}}}},
      // With the document element, 256 levels.
      {"a name attribute of 255 components",
       doc("<e name=\"" + repeated("a.", 254) + "b\">v</e>"),
       {{repeated("a.", 254) + "b", kConfigTypeString, false, {"v"}}}},
      {"elements and name attributes of 255 components together",
       doc(repeated("<g>", 100) + "<e name=\"" + repeated("a.", 154) + "b\">v</e>" +
           repeated("</g>", 100)),
       {{repeated("g.", 100) + repeated("a.", 154) + "b", kConfigTypeString, false, {"v"}}}},
      {"text, CDATA and comments",
       doc("<a>x<!-- c -->y<![CDATA[<z&]]]><?pi z?></a>"),
       {{"a", kConfigTypeString, false, {"xy<z&]"}}}},
      // Blank pieces of a leaf's text count wherever they stand.
      {"blanks beside comments, CDATA and processing instructions",
       doc("<a> <!-- c --> </a><b>\n  <![CDATA[x]]>\n</b><c>\t<?pi?>\t</c>"),
       {{"a", kConfigTypeString, false, {"  "}},
        {"b", kConfigTypeString, false, {"\n  x\n"}},
        {"c", kConfigTypeString, false, {"\t\t"}}}},
      {"blank leaves between indented elements",
       "<?xml version=\"1.0\"?>\n<configuration>\n  <g>\n    <a> </a>\n    <b/>\n  </g>\n"
       "  <c>\n</c>\n</configuration>\n",
       {{"g.a", kConfigTypeString, false, {" "}},
        {"g.b", kConfigTypeString, false, {""}},
        {"c", kConfigTypeString, false, {"\n"}}}},
      {"references and line ends behind long plain runs",
       doc("<a name=\"0123456789abc\tdef\">0123456789&amp;0123456789\r\n0123456789]x</a>"),
       {{"0123456789abc def", kConfigTypeString, false, {"0123456789&0123456789\n0123456789]x"}}}},
      {"line ends",
       doc("<a>1\r\n2\r3\n4</a><b><![CDATA[5\r\n6]]></b>"),
       {{"a", kConfigTypeString, false, {"1\n2\n3\n4"}},
        {"b", kConfigTypeString, false, {"5\n6"}}}},
      {"integers keep their text",
       doc("<n type=\"int\"> -42\n</n><max type=\"int\">9223372036854775807</max>"
           "<min type=\"int\">-9223372036854775808</min><p type=\"int\">+7</p>"),
       {{"n", kConfigTypeInt64, false, {" -42\n"}},
        {"max", kConfigTypeInt64, false, {"9223372036854775807"}},
        {"min", kConfigTypeInt64, false, {"-9223372036854775808"}},
        {"p", kConfigTypeInt64, false, {"+7"}}}},
      {"integer list",
       doc("<n type=\"int\">1</n><n type=\"int\">2</n>"),
       {{"n", kConfigTypeInt64, true, {"1", "2"}}}},
      {"explicit string type",
       doc("<s type=\"string\">12</s>"),
       {{"s", kConfigTypeString, false, {"12"}}}},
      {"prolog, byte-order mark and comments around the document element",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- before -->\n<?pi x?>\n"
       "<root name=\"ignored\"><a>1</a></root>\n<!-- after -->\n",
       {{"a", kConfigTypeString, false, {"1"}}}},
      {"empty configuration", "<configuration/>", {}},
      // Encodings: converted to UTF-8, or read as they are.
      {"UTF-16 of more units than a conversion round, characters beyond the basic plane among "
       "them",
       utf16Bytes(doc("<a>x" + repeated("\xF0\x9F\x98\x80", 5000) + "</a>\r\n<b>\xC3\xA9</b>"),
                  true, true),
       {{"a", kConfigTypeString, false, {"x" + repeated("\xF0\x9F\x98\x80", 5000)}},
        {"b", kConfigTypeString, false, {"\xC3\xA9"}}}},
      {"UTF-16 without a byte-order mark, named by the declaration",
       utf16Bytes(declared("UTF-16LE", doc("<a>1</a>")), true, false),
       {{"a", kConfigTypeString, false, {"1"}}}},
      {"ISO-8859-1 names and values",
       latin1Bytes(declared("ISO-8859-1", doc("<caf\xC3\xA9>\xC3\xBF\xC2\xA0</caf\xC3\xA9>"))),
       {{"caf\xC3\xA9", kConfigTypeString, false, {"\xC3\xBF\xC2\xA0"}}}},
      {"an alias of UTF-8",
       declared("utf8", doc("<a>\xC3\xA9</a>")),
       {{"a", kConfigTypeString, false, {"\xC3\xA9"}}}},
      // U+00B7 and combining marks inside a name, U+00C0, U+00E9, U+10000,
      // and a processing instruction target beyond ASCII.
      {"names beyond ASCII",
       doc("<a\xC2\xB7"
           "b>1</a\xC2\xB7"
           "b><\xC3\x80>2</\xC3\x80><e\xCC\x81\xCD\xAF>3</e\xCC\x81\xCD\xAF>"
           "<\xF0\x90\x80\x80>4</\xF0\x90\x80\x80><g\xC3\xA9><x\xE2\x80\xBF>5</x\xE2\x80\xBF>"
           "<?p\xC3\xA9 x?></g\xC3\xA9>"),
       {{"a\xC2\xB7"
         "b",
         kConfigTypeString,
         false,
         {"1"}},
        {"\xC3\x80", kConfigTypeString, false, {"2"}},
        {"e\xCC\x81\xCD\xAF", kConfigTypeString, false, {"3"}},
        {"\xF0\x90\x80\x80", kConfigTypeString, false, {"4"}},
        {"g\xC3\xA9.x\xE2\x80\xBF", kConfigTypeString, false, {"5"}}}},
  };
  // Every case asks the manager for the configuration "T" again. As the names are compared in
  // full, entries remaining from the case before would show up as a difference.
  for (const auto& c : cases) {
    QSKResult_22_9 result;
    auto configuration = load(c.xml, result);
    // Ends the whole test at the first document that does not load, since there would be no
    // entries to compare. The rendered result is added to the output, so the failure shows the
    // place and the problem the parser reported.
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.toString(0, 1);
    std::vector<std::string> expectedNames;
    for (const Entry& entry : c.entries) expectedNames.push_back(entry.name);
    // Compares the complete list, so a missing, surplus or misplaced name fails here. For
    // <configuration/> this is the only check on the entries: the expected list is empty and the
    // loop below has nothing to do.
    EXPECT_EQ(names(*configuration), expectedNames) << c.name;
    for (const Entry& entry : c.entries) {
      // Both variables get a starting value because a failed EXPECT does not leave the loop: the
      // comparisons below still run if getEntryInfo fails, and must not read uninitialised
      // variables.
      std::int32_t type = -1;
      bool list = false;
      EXPECT_TRUE(configuration->getEntryInfo(u(entry.name), type, list).ok())
          << c.name << ": " << entry.name;
      EXPECT_EQ(type, entry.type) << c.name << ": " << entry.name;
      EXPECT_EQ(list, entry.list) << c.name << ": " << entry.name;
      // All entries are read through the string list call, single values and integers included. A
      // single value comes back as a list of one, and an integer as the text in the document, "+7"
      // for example, so one comparison serves every kind of entry.
      QSKSequence<icu::UnicodeString> values;
      configuration->getStringList(u(entry.name), false, values);
      std::vector<std::string> texts;
      for (const icu::UnicodeString& value : values) texts.push_back(utf8(value));
      EXPECT_EQ(texts, entry.values) << c.name << ": " << entry.name;
    }
  }
}

TEST_F(XmlConfigurationTest, FaultsNameFileLineColumnAndProblem) {
  static const struct {
    const char* name;
    // May hold zero bytes, in the UTF-16 documents and in the case of a NUL byte, whose string is
    // built with an explicit length of 6 so that the text behind the NUL is not cut off.
    std::string xml;
    // Written without the path, which is only known after the load. Columns count characters, not
    // bytes or UTF-16 units: in the UTF-16 document whose second line is <a>, an emoji, an
    // accented e and then &x;, the ampersand is at column 6, although the emoji takes two units.
    // For an end tag that does not match, as in <a></b>, the column is that of the name, 6, and
    // not that of its "<" at 4.
    const char* expected;  // "<line>:<column>: <problem>"
  } cases[] = {
      {"end tag mismatch", "<c>\n<a></b>\n</c>", "2:6: end tag does not match the open element"},
      {"unclosed element", "<c>\n<a>1</a>\n", "3:1: the file ends inside an element"},
      {"second document element", "<c/>\n<d/>", "2:1: a second document element <d>"},
      {"text after the document element", "<c/>\n  x", "2:3: text outside the document element"},
      {"text before the document element", "x\n<c/>", "1:1: text outside the document element"},
      {"CDATA outside the document element", "<c/><![CDATA[x]]>",
       "1:5: CDATA section outside the document element"},
      {"no document element", "", "1:1: no document element"},
      {"only a comment", "<!-- c -->\n", "2:1: no document element"},
      {"document type declaration",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE c [<!ENTITY e \"x\">]>\n<c><a>&e;</a></c>",
       "2:1: document type declarations are not allowed"},
      {"misplaced XML declaration", " <?xml version=\"1.0\"?><c/>",
       "1:2: the XML declaration must open the file"},
      {"XML declaration after the document element", "<c/>\n<?xml version=\"1.0\"?>",
       "2:1: the XML declaration must open the file"},
      // What the bytes and the declaration say of the encoding.
      {"an encoding ICU does not know", declared("x-no-such", "<c/>"),
       "1:31: encoding \"x-no-such\" is not known (not one that ICU converts)"},
      {"not an encoding name", declared("UTF 8", "<c/>"),
       "1:31: \"UTF 8\" is not an encoding name"},
      {"an encoding named on the declaration's second line",
       "<?xml version=\"1.0\"\n   encoding='x-no-such'?><c/>",
       "2:14: encoding \"x-no-such\" is not known (not one that ICU converts)"},
      {"a UTF-8 byte-order mark and another encoding",
       "\xEF\xBB\xBF" + declared("ISO-8859-1", "<c/>"),
       "1:31: the file begins with a UTF-8 byte-order mark, but its XML declaration names encoding "
       "\"ISO-8859-1\""},
      {"UTF-16 named in a file of one byte per character", declared("UTF-16", "<c/>"),
       "1:31: encoding \"UTF-16\" takes more than a byte per character, but the XML declaration "
       "naming it is written in one byte per character (a UTF-16 file needs its byte-order "
       "mark)"},
      {"a UTF-16 byte-order mark and UTF-8 named",
       utf16Bytes(declared("UTF-8", "<c/>"), true, true),
       "1:31: the file begins with a UTF-16 (little-endian) byte-order mark, but its XML "
       "declaration names encoding \"UTF-8\""},
      {"a UTF-16 byte-order mark and the other byte order named",
       utf16Bytes(declared("UTF-16LE", "<c/>"), false, true),
       "1:31: the file begins with a UTF-16 (big-endian) byte-order mark, but its XML declaration "
       "names encoding \"UTF-16LE\""},
      {"UTF-16 without a byte-order mark naming no encoding",
       utf16Bytes("<?xml version=\"1.0\"?><c/>", true, false),
       "1:1: the file is UTF-16 (little-endian) without a byte-order mark, and its XML "
       "declaration names no encoding"},
      {"UTF-16 without a byte-order mark naming the other byte order",
       utf16Bytes(declared("UTF-16BE", "<c/>"), true, false),
       "1:31: the file is UTF-16 (little-endian), but its XML declaration names encoding "
       "\"UTF-16BE\""},
      {"an encoding that cannot have written its declaration", declared("IBM037", "<c/>"),
       "1:31: encoding \"IBM037\" does not read the XML declaration naming it as it is written"},
      {"UTF-16 cut inside a character", utf16Bytes("<c>\n<a>1</a></c>", true, true) + "x",
       "2:13: the file ends inside a character of encoding \"UTF-16LE\" (byte 0x78)"},
      {"a lone trail surrogate",
       utf16Bytes("<c><a>", true, true) + std::string("\x00\xDC", 2) +
           utf16Bytes("</a></c>", true, false),
       "1:7: bytes 0x00 0xDC are not a character of encoding \"UTF-16LE\""},
      {"a byte that is no character of the declared encoding",
       declared("US-ASCII", "<c>\n<a>caf\xE9</a></c>"),
       "3:7: byte 0xE9 is not a character of encoding \"US-ASCII\""},
      {"lines and columns of a UTF-16 file",
       utf16Bytes("<c>\r\n<a>\xF0\x9F\x98\x80\xC3\xA9&x;</a></c>", false, true),
       "2:6: undefined entity \"&x;\""},
      {"lines and columns of an ISO-8859-1 file",
       latin1Bytes(declared("ISO-8859-1", "<c><a>\xC3\xA9\xC3\xA9&x;</a></c>")),
       "2:9: undefined entity \"&x;\""},
      {"XML declaration without version", "<?xml encoding=\"UTF-8\"?><c/>",
       "1:7: the XML declaration must begin with the version"},
      {"empty XML declaration", "<?xml ?><c/>",
       "1:1: the XML declaration must begin with the version"},
      {"version other than 1.x", "<?xml version=\"2.0\"?><c/>",
       "1:16: version \"2.0\" is not an XML 1 version (1.0, for one)"},
      {"standalone other than yes or no", "<?xml version=\"1.0\" standalone=\"maybe\"?><c/>",
       "1:33: standalone \"maybe\" is neither \"yes\" nor \"no\""},
      {"encoding after standalone",
       "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><c/>",
       "1:38: \"encoding\" does not belong in the XML declaration (version, encoding and "
       "standalone, in this order)"},
      {"double hyphen inside a comment", "<c><!-- a -- b --><a/></c>",
       "1:11: \"--\" inside a comment"},
      {"comment ending in --->", "<c><!-- a ---><a/></c>",
       "1:11: a comment must not end in \"--->\""},
      {"double hyphen in a comment inside a leaf", "<c><a>x<!--a--b--></a></c>",
       "1:13: \"--\" inside a comment"},
      {"double hyphen in a comment before the document element", "<!-- x -- y -->\n<c/>",
       "1:8: \"--\" inside a comment"},
      {"U+FFFE in text", "<c><a>x\xEF\xBF\xBE</a></c>",
       "1:8: character U+FFFE is not allowed in XML"},
      {"U+FFFF in a name", "<c><a\xEF\xBF\xBF/></c>",
       "1:6: character U+FFFF is not allowed in XML"},
      {"byte 0xFF", "<c><a>\xFF</a></c>",
       "1:7: byte 0xFF is not part of a well-formed UTF-8 character"},
      {"overlong form", "<c><a>\xC0\xBC</a></c>",
       "1:7: byte 0xC0 is not part of a well-formed UTF-8 character"},
      {"encoded surrogate", "<c>\n<a>\xC3\xA9\xED\xA0\x80</a></c>",
       "2:5: byte 0xED is not part of a well-formed UTF-8 character"},
      {"sequence cut short", "<c><a name=\"\xE2\x82\">1</a></c>",
       "1:13: byte 0xE2 is not part of a well-formed UTF-8 character"},
      {"bad byte behind a long run of ASCII", "<c><a>" + std::string(20, 'x') + "\xF5</a></c>",
       "1:27: byte 0xF5 is not part of a well-formed UTF-8 character"},
      {"a name attribute of 256 components", "<c><e name=\"" + repeated("a.", 255) + "b\"/></c>",
       "1:4: entry name nested deeper than 256 levels (each \".\" in a name attribute adds one)"},
      {"a container's name attribute and elements below it",
       "<c>\n<g name=\"" + repeated("a.", 199) + "b\">" + repeated("<h>", 55) + "<e/>" +
           repeated("</h>", 55) + "</g></c>",
       "2:576: entry name nested deeper than 256 levels (each \".\" in a name attribute adds "
       "one)"},
      {"control character", "<c>\x01</c>", "1:4: control character U+0001 is not allowed in XML"},
      {"NUL byte hiding the rest", std::string("<c/>\0<", 6),
       "1:5: control character U+0000 is not allowed in XML"},
      {"undefined entity", "<c>\n  <a>x&foo;</a>\n</c>", "2:7: undefined entity \"&foo;\""},
      {"bare ampersand", "<c><a>x & y</a></c>",
       "1:9: \"&\" does not start a reference (write \"&amp;\" for \"&\")"},
      {"ampersand without semicolon", "<c><a>&amp</a></c>",
       "1:7: \"&\" does not start a reference (write \"&amp;\" for \"&\")"},
      {"character reference to no character", "<c><a>&#0;</a></c>",
       "1:7: character reference \"&#0;\" is not an XML character"},
      {"character reference beyond Unicode", "<c><a>&#x110000;</a></c>",
       "1:7: character reference \"&#x110000;\" is not an XML character"},
      {"malformed character reference", "<c><a>&#x;</a></c>", "1:7: malformed character reference"},
      {"undefined entity in an attribute", "<c><a name=\"&x;\">1</a></c>",
       "1:13: undefined entity \"&x;\""},
      {"less-than in an attribute", "<c><a name=\"x<y\">1</a></c>",
       "1:14: \"<\" in an attribute value (write \"&lt;\")"},
      {"CDATA end in text", "<c><a>x]]>y</a></c>",
       "1:8: \"]]>\" in character data (write \"]]&gt;\")"},
      {"text before child elements", "<c>\n  <g>text<a>1</a></g>\n</c>",
       "2:6: text mixed with child elements in <g>"},
      {"text after child elements", "<c><g><a>1</a> tail </g></c>",
       "1:16: text mixed with child elements in <g>"},
      {"text in the document element", "<c>hello</c>",
       "1:4: text in the document element <c>, which holds elements only"},
      {"unknown attribute", "<c>\n  <a typ=\"int\">1</a>\n</c>", "2:6: unknown attribute \"typ\""},
      {"namespace declaration", "<c xmlns=\"urn:x\"><a/></c>", "1:4: unknown attribute \"xmlns\""},
      {"attribute given twice", "<c><a name=\"x\" name=\"y\">1</a></c>",
       "1:16: attribute \"name\" given twice"},
      {"bad type", "<c><a type=\"integer\">1</a></c>",
       "1:13: bad type \"integer\" (known: int, string)"},
      {"bad list value", "<c><a list=\"yes\">1</a></c>",
       "1:13: bad list value \"yes\" (known: true, false)"},
      {"type on a container", "<c><g type=\"int\"><a/></g></c>",
       "1:7: attribute \"type\" on <g>, which is not a leaf"},
      {"list on the document element", "<c list=\"true\"><a/></c>",
       "1:4: attribute \"list\" on <c>, which is not a leaf"},
      {"not an integer", "<c>\n<n type=\"int\">12x</n>\n</c>",
       "2:15: value \"12x\" of \"n\" is not a decimal integer"},
      {"empty integer", "<c><n type=\"int\"/></c>",
       "1:4: value \"\" of \"n\" is not a decimal integer"},
      {"integer above the range", "<c><n type=\"int\">9223372036854775808</n></c>",
       "1:18: value \"9223372036854775808\" of \"n\" is out of the 64-bit integer range"},
      {"integer below the range", "<c><n type=\"int\">-9223372036854775809</n></c>",
       "1:18: value \"-9223372036854775809\" of \"n\" is out of the 64-bit integer range"},
      {"leaves of different types", "<c>\n<a>1</a>\n<a type=\"int\">2</a>\n</c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      // The first fault in document order is the one reported, however
      // close the next one is.
      {"leaves of different types, then a bad reference",
       "<c>\n<a>1</a>\n<a type=\"int\">2</a><b>&x;</b>\n</c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      {"leaves of different types, then a bad integer",
       "<c>\n<a>1</a>\n<a type=\"int\">2</a><n type=\"int\">x</n>\n</c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      {"leaves of different types, then an unknown attribute",
       "<c>\n<a>1</a>\n<a type=\"int\">2</a><g><b typ=\"1\"/></g>\n</c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      {"leaves of different types, then text mixed with elements",
       "<c>\n<a>1</a>\n<a type=\"int\">2</a><g>t<b/></g>\n</c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      {"leaves of different types, then many good leaves",
       "<c>\n<a>1</a>\n<a type=\"int\">2</a>" + repeated("<b>1</b>", 40) + "</c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      {"leaves of different types twice",
       "<c>\n<a>1</a><b>1</b>\n<a type=\"int\">2</a><b type=\"int\">2</b></c>",
       "3:1: leaves of \"a\" differ in type: int here, string before"},
      {"a bad reference after leaves of one type", "<c>\n<a>1</a><a>2</a><a>3</a>\n<b>&x;</b></c>",
       "3:4: undefined entity \"&x;\""},
      // Names: XML 1.0's NameStartChar and NameChar beyond ASCII.
      {"U+0085 in a name", "<c><a\xC2\x85/></c>", "1:6: character U+0085 cannot be part of a name"},
      {"U+009B in a name", "<c><a\xC2\x9B/></c>", "1:6: character U+009B cannot be part of a name"},
      {"U+00D7 in a name", "<c><a\xC3\x97/></c>", "1:6: character U+00D7 cannot be part of a name"},
      {"U+00F7 in a name", "<c><a\xC3\xB7/></c>", "1:6: character U+00F7 cannot be part of a name"},
      {"U+2000 in a name", "<c><a\xE2\x80\x80/></c>",
       "1:6: character U+2000 cannot be part of a name"},
      {"U+3000 in a name", "<c><a\xE3\x80\x80/></c>",
       "1:6: character U+3000 cannot be part of a name"},
      {"U+037E in a name", "<c><a\xCD\xBE/></c>", "1:6: character U+037E cannot be part of a name"},
      {"a name starting with U+00B7",
       "<c><\xC2\xB7"
       "a/></c>",
       "1:5: character U+00B7 cannot start a name"},
      {"a name starting with U+0300",
       "<c>\n  <\xCC\x80"
       "a/></c>",
       "2:4: character U+0300 cannot start a name"},
      {"the document element's name", "<c\xC3\x97/>",
       "1:3: character U+00D7 cannot be part of a name"},
      {"a fault behind characters beyond ASCII", "<c><\xC3\xA9\xC3\xA9\xC3\x97/></c>",
       "1:7: character U+00D7 cannot be part of a name"},
      {"an attribute name", "<c><a n\xC3\x97=\"1\"/></c>",
       "1:8: character U+00D7 cannot be part of a name"},
      {"a processing instruction target", "<c><a>1<?p\xC3\x97 x?></a></c>",
       "1:11: character U+00D7 cannot be part of a name"},
      {"a processing instruction target outside the document element", "<c/><?\xCC\x80?>",
       "1:7: character U+0300 cannot start a name"},
      // pugixml holds ASCII characters of names to XML's rules.
      {"a name starting with a digit", "<c><b>\xC3\xA9</b><1a/></c>", "1:13: unrecognised markup"},
      {"an attribute name starting with a hyphen", "<c><a -n=\"1\"/></c>",
       "1:7: malformed start tag"},
      {"a processing instruction target starting with a dot", "<c><?.p?><a/></c>",
       "1:6: malformed processing instruction or XML declaration"},
      {"an entity name", "<c><a>&a\xC3\x97;</a></c>",
       "1:7: \"&\" does not start a reference (write \"&amp;\" for \"&\")"},
      {"declaration target in upper case", "<?XML version=\"1.0\"?><c/>",
       "1:3: processing instruction target \"XML\" is reserved (the XML declaration begins "
       "\"<?xml\")"},
      {"declaration target in mixed case after the document element", "<c/>\n<?xMl?>",
       "2:3: processing instruction target \"xMl\" is reserved (the XML declaration begins "
       "\"<?xml\")"},
      {"columns count characters", "<c><a>\xC3\xA9&bad;</a></c>",
       "1:8: undefined entity \"&bad;\""},
      {"CR LF line ends", "<c>\r\n<a>&x;</a>\r\n</c>", "2:4: undefined entity \"&x;\""},
      {"lone CR line ends", "<c>\r<a>&x;</a></c>", "2:4: undefined entity \"&x;\""},
      {"line feeds right after names", "<c\n>\n<a\n typ=\"1\"/>\n</c>",
       "4:2: unknown attribute \"typ\""},
      {"byte-order mark is no column", "\xEF\xBB\xBF<c><a>&x;</a></c>",
       "1:7: undefined entity \"&x;\""},
      // The source map passes over eight bytes at a time: faults and line
      // ends behind long runs of text and across the words' edges.
      {"undefined entity behind a long run", "<c><a>0123456789abcdef&x;</a></c>",
       "1:23: undefined entity \"&x;\""},
      {"control character behind a long line", "<c><a>" + std::string(13, 'x') + "\x1F</a></c>",
       "1:20: control character U+001F is not allowed in XML"},
      {"CR LF pair across a word edge", "<c><b/>\r\n<a>&x;</a></c>",
       "2:4: undefined entity \"&x;\""},
      {"many lines before the fault",
       "<c>" + repeated("<a>1</a>\n", 99) + "<b>1</b>  <a>&x;</a></c>",
       "100:14: undefined entity \"&x;\""},
  };
  // Only EXPECT is used in this loop, so one wrong message does not hide the results of the cases
  // after it.
  for (const auto& c : cases) {
    QSKResult_22_9 result;
    auto configuration = load(c.xml, result);
    // The status is the same for every fault in the table, whether it lies in the encoding, the
    // markup, the nesting or a value; only the message tells them apart.
    EXPECT_EQ(result.status(), kSyntaxError) << c.name;
    // Rendered with 0 as the second argument, the result is the plain "path:line:column: problem"
    // without the prefix that the test of the message table expects. The whole text is compared,
    // so changing the wording of a problem means changing its row here.
    EXPECT_EQ(result.toString(0, 0), path_ + ":" + c.expected) << c.name;
    // A failed load must leave no entries visible, even when good leaves came before the fault. In
    // the last case 99 leaves "a" and one "b" are complete before the reference at 100:14 fails,
    // and none of them may be listed. The parser itself leaves its content partly filled on a
    // fault, so this holds only if the loading code discards that content.
    EXPECT_TRUE(names(*configuration).empty()) << c.name;
  }
}

// Checks the result as the manager's message table renders it, and the separate parameters behind
// the text, which callers can read without taking the message apart.
TEST_F(XmlConfigurationTest, RendersUnderTheManagersMessageTable) {
  QSKResult_22_9 result;
  load("<c>\n<a typ=\"int\">1</a></c>", result);
  EXPECT_EQ(result.toString(0, 1),
            "QSKConfigurationErrors(3): " + path_ + ":2:4: unknown attribute \"typ\"");
  // ASSERT, because the lines below read parameters 0 to 3 and make sense only if there are
  // exactly four. Their order is path, line, column, problem, with the numbers given as decimal
  // text.
  ASSERT_EQ(result.paramCount(), 4);
  EXPECT_EQ(result.param(0), path_);
  EXPECT_EQ(result.param(1), "2");
  EXPECT_EQ(result.param(2), "4");
  EXPECT_EQ(result.param(3), "unknown attribute \"typ\"");
}

// Gives `depth` elements <e>, each inside the one before, all on one line; the innermost is an
// empty leaf. With no line ends in it, the n-th start tag is at column 3 * (n - 1) + 1. The
// outermost <e> is the document element, so the one entry has a name of depth - 1 components.
std::string nested(std::size_t depth) {
  std::string xml;
  for (std::size_t i = 0; i < depth; ++i) xml += "<e>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</e>";
  return xml;
}

// Tries the nesting limit from both sides: exactly kMaxXmlDepth elements load, one more is
// refused, and so is a number far beyond it. Positions and message are written out with 256, so
// they have to be changed together with the constant.
TEST_F(XmlConfigurationTest, NestingIsLimitedTo256Elements) {
  QSKResult_22_9 result;
  auto configuration = load(nested(kMaxXmlDepth), result);
  ASSERT_TRUE(result.ok()) << result.toString(0, 1);
  std::string deepest = "e";
  // Starts at 2 because two of the 256 elements are already dealt with: the document element adds
  // nothing to the name, and the first component is in `deepest` from the start. The loop adds 254
  // more, which makes 255 components.
  for (std::size_t i = 2; i < kMaxXmlDepth; ++i) deepest += ".e";
  EXPECT_EQ(names(*configuration), std::vector<std::string>{deepest});

  // Uses the same `result` again; load() assigns it anew, so nothing of the successful load before
  // remains in it.
  load(nested(kMaxXmlDepth + 1), result);
  // The 257th "<e>" starts after 256 others of three characters each.
  EXPECT_EQ(result.toString(0, 0), path_ + ":1:769: elements nested deeper than 256 levels");
  // Far deeper documents are refused the same way, without deep recursion.
  load(nested(200000), result);
  // The place is the same as for 257 elements although 199743 more follow the one at fault: the
  // report names the first element beyond the limit, not the deepest one.
  EXPECT_EQ(result.toString(0, 0), path_ + ":1:769: elements nested deeper than 256 levels");
}

}  // namespace
}  // namespace QSK::Services::detail
