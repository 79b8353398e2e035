// Finding where a component of an entry name is written, from its leaf.
#include "framework/remoting/dfw/config/xml_name_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Framework::Remoting {
namespace {

// "line:column text" of each spot, then the element's "<" as "@line:column".
std::string describe(const std::optional<NamePlaces>& places) {
  // Kept apart from a result without spots, which prints only the "@line:column" part.
  if (!places) return "none";
  std::string text = "@" + std::to_string(places->line) + ":" + std::to_string(places->column);
  for (const TextSpot& spot : places->spots) {
    text += " " + std::to_string(spot.line) + ":" + std::to_string(spot.column) + " " + spot.text;
  }
  return text;
}

// Each row builds its own XmlNamePlaces and compares the whole description, so a missing, extra or
// reordered spot fails as well as a wrong position.
TEST(XmlNamePlaces, FindsTheElementOfAComponentAboveItsLeaf) {
  static const struct {
    const char* name;
    // A std::string rather than a C string because the UTF-16 row holds NUL bytes; its explicit
    // length of 8 keeps them.
    std::string text;
    const char* entry;
    std::int32_t line, column;  // the leaf's "<"
    std::size_t up;
    // "none" comes about in several ways: `up` is 2 for the two components of "a.b"; the leaf <b>
    // differs from the "x" of "a.x" although the parent is asked for; an earlier <a/> stops the
    // walk; or the raw value "a&amp;" is not equal to the component "a&".
    const char* expected;
  } cases[] = {
      {"the leaf itself", "<c>\n  <a><b>1</b></a>\n</c>\n", "a.b", 2, 6, 0, "@2:6 2:7 b 2:12 b"},
      {"its parent, across a comment and a processing instruction",
       "<c>\n  <a x='>'><!-- <b> --><?pi <z>?>\n    <b>1</b>\n  </a>\n</c>\n", "a.b", 3, 5, 1,
       "@2:3 2:4 a 4:5 a"},
      {"a parent with an earlier empty element of the same name inside",
       "<c><a><a/><b>1</b></a></c>", "a.b", 1, 11, 1, "none"},
      {"nested elements of one name: the end tag of the outer one",
       "<c><a><a><b>1</b></a><d>2</d></a></c>", "a.a.b", 1, 10, 2, "@1:4 1:5 a 1:32 a"},
      {"a component of a dotted name attribute", "<c><g name='x.y'><b>1</b></g></c>", "x.y.b", 1,
       18, 1, "@1:4 1:15 y"},
      {"a name attribute with a reference cannot be rewritten",
       "<c><g name='a&amp;'><b>1</b></g></c>", "a&.b", 1, 21, 1, "none"},
      {"columns in characters, after a byte-order mark",
       "\xEF\xBB\xBF<c><\xC3\xA9t\xC3\xA9><b>1</b></\xC3\xA9t\xC3\xA9></c>", "\xC3\xA9t\xC3\xA9.b",
       1, 9, 1, "@1:4 1:5 \xC3\xA9t\xC3\xA9 1:19 \xC3\xA9t\xC3\xA9"},
      {"a leaf that is not there", "<c><a><b>1</b></a></c>", "a.x", 1, 7, 1, "none"},
      {"more components than the entry has", "<c><a><b>1</b></a></c>", "a.b", 1, 7, 2, "none"},
      {"a text in UTF-16", std::string("\xFF\xFE<\0c\0>\0", 8), "c", 1, 1, 0, "none"},
  };
  for (const auto& c : cases) {
    const XmlNamePlaces places(c.text);
    // The row's name is printed on failure, as the loop would otherwise not show which case
    // failed.
    EXPECT_EQ(describe(places.find(c.entry, c.line, c.column, c.up)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Framework::Remoting
