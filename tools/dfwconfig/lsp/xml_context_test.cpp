/*
 * Checks two lookups over configuration XML: xmlPlaceAt, which tells what an offset in a possibly
 * unfinished text points into, and xmlLeaves, which lists the entries that a text gives values to.
 * Both tests walk a table of short documents, then add single checks for what the table leaves
 * out. Names start below the document element, so the outer c of the samples is in no expected
 * name.
 */
#include "tools/dfwconfig/lsp/xml_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

// "|" marks the place.
XmlPlace placeIn(std::string text) {
  // Erasing the mark moves the character after it to the mark's own offset, so `at` still fits the
  // shortened text. A text without a mark makes erase throw std::out_of_range.
  const std::size_t at = text.find('|');
  text.erase(at, 1);
  return xmlPlaceAt(text, at);
}

TEST(XmlPlaceTest, NamesTheElementAndItsAncestors) {
  static const struct {
    const char* name;
    const char* text;
    std::vector<std::string> ancestors;
    std::string named;  // empty: no name there
    bool leaf;
    bool typing;
  } cases[] = {
      {"a leaf's start tag",
       "<c><RSM><local><ser|vices>A</services></local></RSM></c>",
       {"RSM", "local"},
       "services",
       true,
       true},
      {"its end tag",
       "<c><RSM><local><services>A</serv|ices></local></RSM></c>",
       {"RSM", "local"},
       "services",
       true,
       false},
      {"a group's end tag",
       "<c><RSM><local><services>A</services></loc|al></RSM></c>",
       {"RSM"},
       "local",
       false,
       false},
      {"a group",
       "<c><RSM><loc|al><services>A</services></local></RSM></c>",
       {"RSM"},
       "local",
       false,
       true},
      {"comments, CDATA and PIs are skipped",
       "<c><!-- <x> --><?p <y>?><RSM><![CDATA[<z>]]><local><|",
       {"RSM", "local"},
       "",
       false,
       true},
      {"typing a name", "<c>\n  <RSM>\n    <lo|", {"RSM"}, "lo", false, true},
      {"text between tags", "<c><RSM>|</RSM></c>", {"RSM"}, "", false, false},
      {"self-closing elements close",
       "<c><RSM><a/><b/><lo|cal/></RSM></c>",
       {"RSM"},
       "local",
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const XmlPlace place = placeIn(c.text);
    EXPECT_EQ(place.ancestors, c.ancestors);
    EXPECT_TRUE(place.inDocumentElement);
    EXPECT_EQ(place.name.value_or(""), c.named);
    // Without a name, leaf is not compared, so its value in the rows with an empty name tests
    // nothing.
    if (place.name) {
      EXPECT_EQ(place.leaf, c.leaf);
    }
    // Only the presence of the prefix is tested: right after a bare opening bracket there is a
    // prefix but no name, in an end tag a name but no prefix.
    EXPECT_EQ(place.typedPrefix.has_value(), c.typing);
  }
  // A name attribute names the component.
  const XmlPlace named = placeIn("<c><RSM><entry name=\"remote\"><serv|ices/></entry></RSM></c>");
  EXPECT_EQ(named.ancestors, (std::vector<std::string>{"RSM", "remote"}));
  const XmlPlace group = placeIn("<c><RSM><en|try name=\"remote\"><services/></entry></RSM></c>");
  EXPECT_EQ(group.name.value_or(""), "remote");
  EXPECT_FALSE(group.leaf);
  // The end tag carries no attribute, so the name has to come from the start tag it closes.
  const XmlPlace closing = placeIn("<c><RSM><entry name=\"remote\"><services/></en|try></RSM></c>");
  EXPECT_EQ(closing.name.value_or(""), "remote");
  // The document element and what is outside it have no place in an entry.
  EXPECT_FALSE(placeIn("<?xml version=\"1.0\"?>\n<con|figuration/>").inDocumentElement);
  EXPECT_FALSE(placeIn("|<configuration/>").inDocumentElement);
}

TEST(XmlLeavesTest, AreTheEntriesValuesInDocumentOrder) {
  static const struct {
    const char* name;
    const char* text;
    std::vector<std::string> values;  // entry, "(none)" after it when it adds no value
  } cases[] = {
      {"repeated and named entries",
       "<c><a><b>1</b><b>2</b></a><e name=\"x y\">3</e><o/></c>",
       {"a.b", "a.b", "x y", "o"}},
      {"a list marker on an empty leaf only",
       "<c><l list=\"true\"></l><m list=\"true\"/><n list=\"true\"> </n><p "
       "list=\"false\"/></c>",
       {"l (none)", "m (none)", "n", "p"}},
      {"markup that holds no element",
       "<c><!-- <z>1</z> --><?p <y/>?><a><![CDATA[<q>]]></a></c>",
       {"a"}},
      {"up to what is not closed", "<c><a>1</a><b", {"a"}},
      {"no document element's own", "<c/>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> values;
    for (const XmlLeaf& leaf : xmlLeaves(c.text)) {
      // Folding the flag into the text lets one comparison cover order, repeats and flag. A single
      // blank counts as a value: n stays "n", the empty l becomes "l (none)".
      values.push_back(leaf.entry + (leaf.addsValue ? "" : " (none)"));
    }
    EXPECT_EQ(values, c.values);
  }
  const std::string text = "<c>\n  <a>1</a>\n</c>";
  const std::vector<XmlLeaf> leaves = xmlLeaves(text);
  ASSERT_EQ(leaves.size(), 1u);
  // The range is half-open and takes in both tags: start is 6 and end is 14, one past the closing
  // bracket.
  EXPECT_EQ(text.substr(leaves[0].start, leaves[0].end - leaves[0].start), "<a>1</a>");
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig::Lsp
