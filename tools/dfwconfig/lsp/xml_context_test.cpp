#include "tools/dfwconfig/lsp/xml_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

// "|" marks the place.
XmlPlace placeIn(std::string text) {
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
    if (place.name) EXPECT_EQ(place.leaf, c.leaf);
    EXPECT_EQ(place.typedPrefix.has_value(), c.typing);
  }
  // A name attribute names the component.
  const XmlPlace named = placeIn("<c><RSM><entry name=\"remote\"><serv|ices/></entry></RSM></c>");
  EXPECT_EQ(named.ancestors, (std::vector<std::string>{"RSM", "remote"}));
  const XmlPlace group = placeIn("<c><RSM><en|try name=\"remote\"><services/></entry></RSM></c>");
  EXPECT_EQ(group.name.value_or(""), "remote");
  EXPECT_FALSE(group.leaf);
  // The document element and what is outside it have no place in an entry.
  EXPECT_FALSE(placeIn("<?xml version=\"1.0\"?>\n<con|figuration/>").inDocumentElement);
  EXPECT_FALSE(placeIn("|<configuration/>").inDocumentElement);
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig::Lsp
