// Line and column of byte offsets, one at a time and all in one pass.
#include "xml_source_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Services::detail {
namespace {

// What a reader counts: a line ends at a line feed or at a carriage return
// not followed by one; a column is a character, a byte-order mark none.
SourcePosition counted(const std::string& text, std::size_t offset) {
  SourcePosition position{1, 1};
  const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t i = bom; i < std::min(offset, text.size()); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++position.line;
      position.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

TEST(XmlSourceMapTest, SingleLookupsAndOnePassCountLinesAndCharacters) {
  std::string wide;  // characters of 1 to 4 bytes across words of the map and of the text
  for (int i = 0; i < 40; ++i) wide += i % 7 == 6 ? "\n" : "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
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
      {"long lines of characters of several bytes", wide},
      {"a line over several words of the map", "<c>" + wide.substr(0, 6) + std::string(300, 'v')},
  };
  // Offsets close together and far apart, past words of the map without a
  // break, and one past the end, which reads as the end.
  for (const std::size_t stride : {1, 5, 64, 131}) {
    for (const auto& c : cases) {
      const XmlSourceMap map(c.text);
      std::vector<std::size_t> offsets;
      for (std::size_t at = 0; at <= c.text.size(); at += stride) offsets.push_back(at);
      offsets.push_back(c.text.size() + 1);
      std::vector<SourcePosition> positions(offsets.size());
      map.locateAscending(c.text, offsets, positions);
      for (std::size_t i = 0; i < offsets.size(); ++i) {
        const SourcePosition expected = counted(c.text, offsets[i]);
        std::uint64_t line = 0;
        std::uint64_t column = 0;
        map.locate(c.text, offsets[i], line, column);
        EXPECT_EQ(line, expected.line) << c.name << " at " << offsets[i];
        EXPECT_EQ(column, expected.column) << c.name << " at " << offsets[i];
        EXPECT_EQ(positions[i].line, expected.line)
            << c.name << " at " << offsets[i] << " by " << stride;
        EXPECT_EQ(positions[i].column, expected.column)
            << c.name << " at " << offsets[i] << " by " << stride;
      }
    }
  }
}

}  // namespace
}  // namespace QSK::Services::detail
