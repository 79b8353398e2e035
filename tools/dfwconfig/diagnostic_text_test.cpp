/*
 * Checks the text that DiagnosticTextWriter::append() produces: small files go into a temporary
 * directory, a diagnostic points into them, and the output is compared with a literal or with a
 * string built by the test. An expected output holds the header line, then the source line
 * indented by two blanks, then a caret line whose blanks match the width of what stands before the
 * column. Tests that share one writer between cases also exercise the source text and character
 * offsets it keeps. Colours are on in the last test alone.
 */
#include "tools/dfwconfig/diagnostic_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qsk/content_digest.h"
#include "tests/support/test_support.h"

namespace QSK::Tools::DfwConfig {
namespace {

// The digest keeps its default of 0, which turns off the changed-file check, so a test of that
// check sets sourceDigest itself. The entry "a.b" is not part of the text form and appears in no
// expected output.
Diagnostic warningAt(const std::string& file, std::int32_t line, std::int32_t column) {
  return {Severity::kWarning, "unknown-name", "never read", file, line, column, "a.b"};
}

// A column counts characters, while the blanks before the caret count display columns. In the wide
// case, column 15 has 14 characters before it, 5 narrow and 9 of width two, so 5 + 18 = 23 blanks
// follow the indent. In the combining case, 17 characters take 5 + 6 = 11. The control character
// is one character but is shown as four, so column 7 gets 5 + 4 = 9.
TEST(DiagnosticText, SourceLineAndCaretUnderTheColumn) {
  QSK::Testing::TempDir dir;
  const std::string file =
      dir.write("RSM.xml",
                "<configuration>\n"
                "\t<a>\t<servcies/></a>\n"       // tabs are kept, so the caret lines up
                "  <b>caf\xC3\xA9 <x/></b>\r\n"  // é is one column; the CR is not shown
                "  <c>\x01<y/></c>\n"            // a control character is escaped
                // Wide characters take two columns, combining marks none.
                "  <d>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
                "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E<x/></d>\n"
                "  <e>e\xCC\x81"
                "e\xCC\x81"
                "e\xCC\x81"
                "e\xCC\x81"
                "e\xCC\x81"
                "e\xCC\x81<y/></e>\n"
                "<last/>");  // no line end at the end of the file
  static const struct {
    const char* name;
    std::int32_t line;
    std::int32_t column;
    // What follows the file name in the output; the loop puts the name in front.
    std::string text;
  } cases[] = {
      {"tabs before the column", 2, 6,
       ":2:6: warning: never read [unknown-name]\n  \t<a>\t<servcies/></a>\n  \t   \t^\n"},
      {"multi-byte character before the column", 3, 12,
       ":3:12: warning: never read [unknown-name]\n    <b>caf\xC3\xA9 <x/></b>\n"
       "             ^\n"},
      {"escaped control character before the column", 4, 7,
       ":4:7: warning: never read [unknown-name]\n    <c>\\x01<y/></c>\n           ^\n"},
      {"first column", 1, 1, ":1:1: warning: never read [unknown-name]\n  <configuration>\n  ^\n"},
      {"wide characters before the column", 5, 15,
       ":5:15: warning: never read [unknown-name]\n"
       "    <d>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5"
       "\xE6\x9C\xAC\xE8\xAA\x9E<x/></d>\n  " +
           std::string(23, ' ') + "^\n"},
      {"combining marks before the column", 6, 18,
       ":6:18: warning: never read [unknown-name]\n"
       "    <e>e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81<y/></e>\n  " +
           std::string(11, ' ') + "^\n"},
      {"last line without a line end", 7, 2,
       ":7:2: warning: never read [unknown-name]\n  <last/>\n   ^\n"},
      {"line known, column not", 2, 0, ":2: warning: never read [unknown-name]\n"},
      {"line beyond the end of the file", 9, 1, ":9:1: warning: never read [unknown-name]\n"},
      {"no position", 0, 0, ": warning: never read [unknown-name]\n"},
  };
  // With an unknown column, or a line past the last one, append() still writes the header and
  // returns before the excerpt.
  for (const auto& c : cases) {
    DiagnosticTextWriter writer(false);
    std::string out;
    writer.append(out, warningAt(file, c.line, c.column));
    EXPECT_EQ(out, file + c.text) << c.name;
  }
}

// Positions count lines as XML does: a line feed, a carriage return and the
// two together each end one; and a byte-order mark takes no column.
TEST(DiagnosticText, EveryLineEndOfXmlEndsALine) {
  QSK::Testing::TempDir dir;
  const std::string file = dir.write("ends.xml",
                                     "\xEF\xBB\xBF<c>\r"  // 1: lone CR
                                     "<a/>\r\n"           // 2: CR LF
                                     "\r"                 // 3: empty, lone CR
                                     "<b/>\n"             // 4: LF
                                     "\r\n"               // 5: empty, CR LF
                                     " <d/>\r\r\n"        // 6: lone CR, then 7: empty CR LF
                                     "<e/>");             // 8
  static const struct {
    std::int32_t line;
    std::int32_t column;
    const char* excerpt;  // "" for none
  } cases[] = {
      {1, 2, "  <c>\n   ^\n"},   {2, 1, "  <a/>\n  ^\n"}, {3, 1, "  \n  ^\n"},
      {4, 3, "  <b/>\n    ^\n"}, {5, 1, "  \n  ^\n"},     {6, 2, "   <d/>\n   ^\n"},
      {7, 1, "  \n  ^\n"},       {8, 1, "  <e/>\n  ^\n"}, {9, 1, ""},
  };
  DiagnosticTextWriter writer(false);
  for (const auto& c : cases) {
    std::string out;
    writer.append(out, warningAt(file, c.line, c.column));
    const std::string location = ":" + std::to_string(c.line) + ":" + std::to_string(c.column);
    EXPECT_EQ(out, file + location + ": warning: never read [unknown-name]\n" + c.excerpt)
        << "line " << c.line;
  }
}

TEST(DiagnosticText, LongLineShowsAWindowAroundTheColumn) {
  QSK::Testing::TempDir dir;
  std::string line(1000, 'x');
  line[499] = 'Y';
  const std::string file = dir.write("one-line.xml", line + "\n");
  DiagnosticTextWriter writer(false);
  std::string out;
  writer.append(out, warningAt(file, 1, 500));
  const std::string header = file + ":1:500: warning: never read [unknown-name]\n";
  // This check is fatal because the lines below cut the output at the header's length, and
  // substr() throws when the output is shorter than that.
  ASSERT_EQ(out.substr(0, header.size()), header);
  const std::string excerpt = out.substr(header.size());
  const std::size_t end = excerpt.find('\n');
  const std::string shown = excerpt.substr(0, end);
  const std::string caret = excerpt.substr(end + 1);
  // Column 500 is index 499. The window starts 60 characters earlier, at 439, and holds 160
  // characters up to index 598, which leaves 99 behind the Y. Text is cut off at both ends, so
  // both get dots.
  EXPECT_EQ(shown, "  ..." + std::string(60, 'x') + "Y" + std::string(99, 'x') + "...");
  // Three blanks stand under the leading dots, so equal offsets in the two strings mean that the
  // caret is under the Y. Byte offsets serve here because the line is ASCII.
  EXPECT_EQ(caret.find('^'), shown.find('Y'));
  EXPECT_EQ(caret.back(), '\n');
}

// Many diagnostics on one long line (a generated file may be a single line)
// go through one writer, out of order, around the points where the writer's
// kept character offsets of the line begin a new stretch.
TEST(DiagnosticText, ManyDiagnosticsOnOneLongLineShowTheirOwnWindows) {
  // Characters of one and two bytes, so that byte and character offsets part.
  std::vector<std::string> characters;
  // Every third character takes two bytes, so the 2000 characters make 2667 bytes, and an index
  // used as a byte offset would cut the window in the wrong place. One string per character lets
  // the expected window be built by character index.
  for (int i = 0; i < 2000; ++i) {
    characters.push_back(i % 3 == 0 ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + i % 26)));
  }
  std::string line;
  for (const std::string& character : characters) line += character;
  QSK::Testing::TempDir dir;
  const std::string file = dir.write("one-line.xml", line + "\n");
  // Offsets are kept for the characters at index 0, 256, 512 and so on. Column 257 is index 256,
  // where a stretch begins, and column 769 is index 768.
  static const struct {
    const char* name;
    std::int32_t column;
  } cases[] = {
      {"near the end", 1990},        {"just before a stretch", 256}, {"at a stretch", 257},
      {"just after a stretch", 258}, {"at a later stretch", 769},    {"within the first 60", 30},
      {"first column", 1},           {"last character", 2000},       {"beyond the line", 2050},
  };
  // The line is longer than 160 bytes, so the writer keeps its character offsets from the first
  // case and uses them again for the others.
  DiagnosticTextWriter writer(false);
  for (const auto& c : cases) {
    const std::size_t caret = static_cast<std::size_t>(c.column) - 1;
    // Column 257 gives caret 256 and the window from 196 up to but not including 356, cut at both
    // ends. Column 30 gives caret 29, too close to the start for 60 characters before it, so the
    // window starts at 0.
    const std::size_t first = caret > 60 ? caret - 60 : 0;
    const std::size_t last = std::min(first + 160, characters.size());
    std::string window;
    for (std::size_t i = first; i < last; ++i) window += characters[i];
    const bool cutBefore = first > 0;
    const bool cutAfter = last < characters.size();
    // A column beyond the line puts the caret right behind the last character shown. For column
    // 2050 the window starts at 1989 and has 11 characters left, so the caret line has 3 + 11 = 14
    // blanks after the indent, not 3 + 60.
    const std::string expected =
        file + ":1:" + std::to_string(c.column) + ": warning: never read [unknown-name]\n  " +
        (cutBefore ? "..." : "") + window + (cutAfter ? "..." : "") + "\n  " +
        std::string((cutBefore ? 3 : 0) + std::min(caret - first, last - first), ' ') + "^\n";
    std::string out;
    writer.append(out, warningAt(file, 1, c.column));
    EXPECT_EQ(out, expected) << c.name;
  }
}

// A position found in other bytes than the file now holds (an editor saved
// it meanwhile) is shown without a line of the file.
TEST(DiagnosticText, ALineIsShownOnlyFromTheBytesThePositionDescribes) {
  QSK::Testing::TempDir dir;
  const std::string read = "<c>\n  <a/>\n</c>\n";
  const std::string now = "<c>\n<b/>\n  <a/></c>\n";
  const std::string file = dir.write("saved.xml", now);
  // The file holds the bytes of now in both rounds; what differs is the text that the diagnostic
  // claims to describe.
  for (const bool changed : {false, true}) {
    Diagnostic diagnostic = warningAt(file, 2, 3);
    diagnostic.sourceDigest = contentDigest(changed ? read : now);
    DiagnosticTextWriter writer(false);
    std::string out;
    writer.append(out, diagnostic);
    EXPECT_EQ(out,
              file + ":2:3: warning: never read [unknown-name]\n" +
                  (changed ? "  (the file has changed since it was read)\n" : "  <b/>\n    ^\n"))
        << changed;
  }
}

TEST(DiagnosticText, UnreadableFileGivesTheLineAloneAndErrorsWithoutFile) {
  QSK::Testing::TempDir dir;
  DiagnosticTextWriter writer(false);
  std::string out;
  // No file of this name is written, so the read fails and append() stops after the header. The
  // second diagnostic names no file at all and is located at "dfwconfig".
  writer.append(out, warningAt(dir.file("gone.xml"), 3, 4));
  writer.append(out, {Severity::kError, "DfwConfigReaderErrors.102", "not found", "", 0, 0, ""});
  EXPECT_EQ(out, dir.file("gone.xml") +
                     ":3:4: warning: never read [unknown-name]\n"
                     "dfwconfig: error: not found [DfwConfigReaderErrors.102]\n");
}

TEST(DiagnosticText, TextsFromTheFileCannotStartALine) {
  DiagnosticTextWriter writer(false);
  std::string out;
  writer.append(out, {Severity::kError, "QSKConfigurationErrors.3",
                      "entry \"a\nb\"\x1b[2J \xC2\x85 caf\xFF", "dir\nname.xml", 0, 0, "a\nb"});
  EXPECT_EQ(out,
            "dir\\nname.xml: error: entry \"a\\nb\"\\x1b[2J \\x85 caf\xEF\xBF\xBD "
            "[QSKConfigurationErrors.3]\n");
}

TEST(DiagnosticText, ColourMarksLocationSeverityAndCaret) {
  QSK::Testing::TempDir dir;
  const std::string file = dir.write("NCC.xml", "<c>\n  <x/>\n</c>\n");
  DiagnosticTextWriter writer(true);
  std::string out;
  writer.append(out, warningAt(file, 2, 3));
  writer.append(out, {Severity::kError, "DfwConfigReaderErrors.107", "bad", file, 0, 0, ""});
  // Each coloured piece, its colon included, ends with its own reset, and the blanks between
  // pieces stay outside the colours. The second diagnostic has no line, so no caret follows it.
  EXPECT_EQ(out, "\x1b[1m" + file +
                     ":2:3:\x1b[0m \x1b[1;35mwarning:\x1b[0m never read "
                     "[unknown-name]\n    <x/>\n    \x1b[1;32m^\x1b[0m\n"
                     "\x1b[1m" +
                     file +
                     ":\x1b[0m \x1b[1;31merror:\x1b[0m bad "
                     "[DfwConfigReaderErrors.107]\n");
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
