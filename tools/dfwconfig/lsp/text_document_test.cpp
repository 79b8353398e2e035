/*
 * Checks TextDocument's conversions and edits against byte offsets counted by hand. The shared
 * text mixes all three line ends with characters of one, two and four bytes, so that UTF-8, UTF-16
 * and code point counts differ.
 */
#include "tools/dfwconfig/lsp/text_document.h"

#include <gtest/gtest.h>

#include <string>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

// "é" is two UTF-8 bytes and one UTF-16 unit; "𝄞" four bytes and two units.
const std::string kText = "ab\r\né𝄞x\rlast\n";

TEST(TextDocumentTest, PositionsCountTheClientsUnits) {
  const TextDocument document(kText);
  // Lines start at bytes 0, 4, 12 and 17. Each offset is converted both ways, so the table holds
  // only places that survive the round trip; byte 3, inside "\r\n", would come back as 2.
  static const struct {
    std::size_t offset;
    Position utf16;
    Position utf8;
  } cases[] = {
      {0, {0, 0}, {0, 0}},  {2, {0, 2}, {0, 2}},  {4, {1, 0}, {1, 0}},  {6, {1, 1}, {1, 2}},
      {10, {1, 3}, {1, 6}}, {11, {1, 4}, {1, 7}}, {12, {2, 0}, {2, 0}}, {17, {3, 0}, {3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    EXPECT_EQ(document.positionOf(c.offset, PositionEncoding::kUtf16), c.utf16);
    EXPECT_EQ(document.positionOf(c.offset, PositionEncoding::kUtf8), c.utf8);
    EXPECT_EQ(document.offsetOf(c.utf16, PositionEncoding::kUtf16), c.offset);
    EXPECT_EQ(document.offsetOf(c.utf8, PositionEncoding::kUtf8), c.offset);
  }
  // The "\n" at the end opens a fourth, empty line.
  EXPECT_EQ(document.lineCount(), 4u);
  EXPECT_EQ(document.line(1), "é𝄞x");
  EXPECT_EQ(document.line(2), "last");
}

TEST(TextDocumentTest, PositionsOutsideTheTextAreClamped) {
  const TextDocument document(kText);
  static const struct {
    const char* name;
    Position position;
    std::size_t offset;
  } cases[] = {
      {"past a line's end: before its line end", {0, 99}, 2},
      {"inside a surrogate pair: before the character", {1, 2}, 6},
      {"past the last line: the text's end", {9, 0}, kText.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(document.offsetOf(c.position, PositionEncoding::kUtf16), c.offset);
  }
}

TEST(TextDocumentTest, ChangesReplaceTheirRange) {
  TextDocument document(kText);
  // Units 1 to 3 are bytes 6 to 10, the four-byte character; the "\n" in its place makes "x" a
  // line of its own.
  document.replace({1, 1}, {1, 3}, "\n", PositionEncoding::kUtf16);
  EXPECT_EQ(document.text(), "ab\r\né\nx\rlast\n");
  EXPECT_EQ(document.line(2), "x");
  // An end before the start inserts at the start.
  document.replace({0, 1}, {0, 0}, "-", PositionEncoding::kUtf16);
  EXPECT_EQ(document.text(), "a-b\r\né\nx\rlast\n");
  // Across lines, from a "\r\n" on.
  document.replace({0, 3}, {2, 0}, "", PositionEncoding::kUtf8);
  EXPECT_EQ(document.text(), "a-bx\rlast\n");
  // The lines are "a-bx", "last" and the empty one after the final "\n".
  EXPECT_EQ(document.lineCount(), 3u);
}

TEST(TextDocumentTest, ConfigurationPositionsCountCharacters) {
  const TextDocument document("\xEF\xBB\xBF<a>é𝄞<b/>\n  <c/>\n");
  // Line 1 starts after the byte-order mark; columns are code points.
  EXPECT_EQ(document.offsetOfLineColumn(1, 1), 3u);
  // Five characters on from byte 3: "<a>" leads to 6, the two-byte character to 8 and the
  // four-byte one to 12.
  EXPECT_EQ(document.offsetOfLineColumn(1, 6), 12u);
  EXPECT_EQ(document.offsetOfLineColumn(2, 3), 19u);
  EXPECT_EQ(document.offsetOfLineColumn(2, 99), 23u);
  EXPECT_EQ(document.offsetOfLineColumn(9, 1), document.text().size());
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig::Lsp
