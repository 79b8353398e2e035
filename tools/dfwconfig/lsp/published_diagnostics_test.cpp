/*
 * Checks the ranges, quick fixes and related information made from diagnostics on one small XML
 * text. Characters of several bytes stand before the misspelt element, so columns, UTF-16 units
 * and UTF-8 bytes differ on that line and a mix-up of them shows. The tests build their
 * diagnostics with `warningAt`, whose file name must equal that of a replacement or related place
 * for it to be used.
 */
#include "tools/dfwconfig/lsp/published_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

using Framework::Remoting::ConfigReplacement;

// On the second line é is one UTF-16 unit and two bytes, 𝄞 two units and four bytes. The "<" of
// the start tag is therefore at column 12 (counted from 1 in characters), at unit 12 (from 0) and
// at byte 15.
const std::string kText =
    "<configuration>\n"
    "  <!--é𝄞--><servcies>A</servcies>\n"
    "</configuration>\n";

Diagnostic warningAt(std::int32_t line, std::int32_t column,
                     std::vector<ConfigReplacement> replacements = {}) {
  return {Severity::kWarning,     "unknown-name", "a message", "RSM.xml", line, column, "RSM.x",
          std::move(replacements)};
}

TEST(PublishedDiagnosticsTest, RangesCoverTheNameInTheClientsUnits) {
  const TextDocument document(kText);
  // The expected ranges count lines and units from 0. "<servcies" is 9 units, from 12 to 21;
  // column 99 lies past the line and falls back to its end at 34, where the range is empty.
  static const struct {
    const char* name;
    Diagnostic diagnostic;
    Range utf16;
  } cases[] = {
      // Column 12 is "<" of the start tag, after é𝄞 (3 UTF-16 units).
      {"a start tag", warningAt(2, 12), {{1, 12}, {1, 21}}},
      {"a text", warningAt(2, 22), {{1, 22}, {1, 23}}},
      {"the end of a line", warningAt(2, 99), {{1, 34}, {1, 34}}},
      {"no position", warningAt(0, 0), {{0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto published = publishedDiagnostics({c.diagnostic}, document, PositionEncoding::kUtf16);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].range, c.utf16);
    EXPECT_EQ(published[0].diagnostic["range"], toJson(c.utf16));
    EXPECT_EQ(published[0].diagnostic["severity"], 2);
    EXPECT_EQ(published[0].diagnostic["code"], "unknown-name");
    EXPECT_EQ(published[0].diagnostic["source"], "dfwconfig");
    EXPECT_FALSE(published[0].fix);
  }
}

TEST(PublishedDiagnosticsTest, CorrectionsBecomeQuickFixesWhileTheTextHoldsThem) {
  const TextDocument document(kText);
  // The two replacements are the names in the start and the end tag: the first begins one column
  // after the "<" at 12, the second after the "</" at 23.
  const std::vector<ConfigReplacement> both{{"RSM.xml", 2, 13, "servcies", "services"},
                                            {"RSM.xml", 2, 25, "servcies", "services"}};
  const auto published =
      publishedDiagnostics({warningAt(2, 12, both)}, document, PositionEncoding::kUtf16);
  ASSERT_TRUE(published[0].fix);
  EXPECT_EQ(published[0].fix->title, "Change \"servcies\" to \"services\"");
  ASSERT_EQ(published[0].fix->edits.size(), 2u);
  EXPECT_EQ(published[0].fix->edits[0].range, (Range{{1, 13}, {1, 21}}));
  EXPECT_EQ(published[0].fix->edits[1].range, (Range{{1, 25}, {1, 33}}));
  EXPECT_EQ(published[0].fix->edits[1].newText, "services");
  // UTF-8 clients count é𝄞 as six units.
  const auto utf8 =
      publishedDiagnostics({warningAt(2, 12, both)}, document, PositionEncoding::kUtf8);
  // Before the name come 2 blanks, 4 bytes of "<!--", 6 of é𝄞, 3 of "-->" and the "<", 16 in all.
  EXPECT_EQ(utf8[0].fix->edits[0].range, (Range{{1, 16}, {1, 24}}));

  // An edit that starts where the diagnostic does gives it its range.
  const auto atName =
      publishedDiagnostics({warningAt(2, 13, both)}, document, PositionEncoding::kUtf16);
  EXPECT_EQ(atName[0].range, (Range{{1, 13}, {1, 21}}));

  // Each case is paired with a first replacement that does fit, so the test shows that one bad
  // replacement discards the whole fix. At column 14 the text reads "ervcies>", which is not what
  // was to be replaced.
  static const struct {
    const char* name;
    ConfigReplacement replacement;
  } stale[] = {
      {"the text there is another", {"RSM.xml", 2, 14, "servcies", "services"}},
      {"another file", {"NCC.xml", 2, 13, "servcies", "services"}},
  };
  for (const auto& c : stale) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(publishedDiagnostics({warningAt(2, 12, {both[0], c.replacement})}, document,
                                      PositionEncoding::kUtf16)[0]
                     .fix);
  }
}

TEST(PublishedDiagnosticsTest, OtherPlacesOfTheFileBecomeRelatedInformation) {
  const TextDocument document(kText);
  Diagnostic diagnostic = warningAt(1, 1);
  // The diagnostic is in RSM.xml, so only the first place is kept; its range covers "<servcies"
  // just as that of a diagnostic at column 12 would.
  diagnostic.related = {{"RSM.xml", 2, 12, "named again here"}, {"NCC.xml", 1, 1, "elsewhere"}};
  const auto published = publishedDiagnostics({diagnostic}, document, PositionEncoding::kUtf16,
                                              std::string("file:///w/RSM.xml"));
  // The place in another file has no text here to be ranged in.
  const nlohmann::json expected = {
      {{"location", {{"uri", "file:///w/RSM.xml"}, {"range", toJson(Range{{1, 12}, {1, 21}})}}},
       {"message", "named again here"}}};
  EXPECT_EQ(published[0].diagnostic["relatedInformation"], expected);
  // A client that does not take them gets none.
  EXPECT_FALSE(
      publishedDiagnostics({diagnostic}, document, PositionEncoding::kUtf16)[0].diagnostic.contains(
          "relatedInformation"));
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig::Lsp
