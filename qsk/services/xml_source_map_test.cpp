// Line and column of byte offsets, one at a time and all in one pass.
#include "xml_source_map.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace QSK::Services::detail {
namespace {

TEST(XmlSourceMapTest, OnePassAgreesWithSingleLookupsAtEveryOffset) {
  static const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"line feeds", "<c>\n  <a>1</a>\n\n</c>\n"},
      {"CR LF and lone CR", "<c>\r\n<a>\r\r\n</a>\r"},
      {"byte-order mark", "\xEF\xBB\xBF<c>\n<a/></c>"},
      {"characters of several bytes", "<c>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80<a/>\n\xC3\xA4</c>"},
      // More than one 64-byte word of the map, with breaks on both sides of
      // a word boundary.
      {"long lines", std::string(63, 'x') + "\n" + std::string(130, 'y') + "\n\nz"},
  };
  for (const auto& c : cases) {
    const XmlSourceMap map(c.text);
    // Every offset, and one past the end, which reads as the end.
    std::vector<std::size_t> offsets(c.text.size() + 2);
    std::iota(offsets.begin(), offsets.end(), 0);
    std::vector<SourcePosition> positions(offsets.size());
    map.locateAscending(c.text, offsets, positions);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      std::uint64_t line = 0;
      std::uint64_t column = 0;
      map.locate(c.text, offsets[i], line, column);
      EXPECT_EQ(positions[i].line, line) << c.name << " at " << i;
      EXPECT_EQ(positions[i].column, column) << c.name << " at " << i;
    }
  }
}

}  // namespace
}  // namespace QSK::Services::detail
