/*
 * Compares the printed text of hand-made outcomes, byte for byte in most tests, so the blanks
 * between columns count as much as the words. The helpers build an outcome around given records
 * and capture what writeTable prints. The cases cover escaping, a missing file name, alignment,
 * display width and blanks at the end of a line.
 */
#include "tools/dfwconfig/table_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace QSK::Tools::DfwConfig {
namespace {

using Framework::Remoting::NodeClassInfo;
using Framework::Remoting::RKPathInfo;

// `command` is the name findOperation looks up, such as "sdc"; the summary line prints the
// operation's own name, "read_sdc". The result is left as constructed, which prints as "ok".
ReadOutcome outcomeOf(const char* command, std::string file, RecordList records) {
  ReadOutcome outcome;
  outcome.operation = findOperation(command);
  outcome.file = std::move(file);
  outcome.records = std::move(records);
  return outcome;
}

std::string table(const ReadOutcome& outcome) {
  std::ostringstream out;
  writeTable(out, outcome);
  return out.str();
}

TEST(TableOutputTest, TextsAreShownEscapedInTitlesCellsAndInfoLines) {
  // The texts are std::string because one holds a NUL, which needs the explicit length 7. The
  // literal with "31m" is split, as the hex escape before it would otherwise take in the digits
  // "31".
  static const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "conf/NCC.xml", "conf/NCC.xml"},
      {"line feed, tab, carriage return", "a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"other C0 controls", std::string("\x01x\x1b[2J\0", 7), "\\x01x\\x1b[2J\\x00"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 controls, as characters",
       "\xC2\x85\xC2\x9B"
       "31m",
       "\\x85\\x9b31m"},
      {"characters of several bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"bytes that are not UTF-8", "a\xFF\xC3(", "a\xEF\xBF\xBD\xEF\xBF\xBD("},
      {"a character cut short at the end", "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const ReadOutcome titled = outcomeOf("sdc", c.text, QSKSequence<RKPathInfo>());
    EXPECT_EQ(table(titled), "read_sdc  " + c.shown + "  0 records  ok\n") << c.name;

    QSKSequence<RKPathInfo> records;
    // The value "v" keeps the second column shown. Without it the first column would be the last
    // one, and no blanks would follow the text that the search below expects them after.
    records.emplaceBack(c.text, "v");
    const std::string rows = table(outcomeOf("sdc", "f", std::move(records)));
    EXPECT_NE(rows.find("  " + c.shown + "  "), std::string::npos) << c.name << ": " << rows;

    std::ostringstream info;
    writeInfoLines(info, {{c.text, c.text}});
    EXPECT_EQ(info.str(), c.shown + ": " + c.shown + "\n") << c.name;
  }
}

TEST(TableOutputTest, NoFileIsNamedAsSuch) {
  std::ostringstream out;
  writeSummaryLine(out, outcomeOf("ncc", "", QSKSequence<NodeClassInfo>()));
  EXPECT_EQ(out.str(), "read_ncc  (no file)  0 records  ok\n");
}

TEST(TableOutputTest, ColumnsAlignTextLeftAndNumbersRightUnderTheirNames) {
  QSKSequence<NodeClassInfo> records;
  records.emplaceBack(NodeClassInfo{"a", 8, 0, 0, 0, ""});
  // The -1 checks that a sign counts towards the width: it ends in the same column as the 0 above
  // it.
  records.emplaceBack(NodeClassInfo{"bignode", 128, 2, 0, -1, ""});
  // The description is empty in every record: its column is left out.
  EXPECT_EQ(table(outcomeOf("ncc", "/c/NCC.xml", std::move(records))),
            "read_ncc  /c/NCC.xml  2 records  ok\n"
            "  nodeClass  maxProcesses  numProcesses  spareCount  totProcesses\n"
            "  a                     8             0           0             0\n"
            "  bignode             128             2           0            -1\n");
}

TEST(TableOutputTest, ColumnsAlignByDisplayWidth) {
  QSKSequence<NodeClassInfo> records;
  // Three characters of two columns each in a column 9 wide leave 3 blanks of padding; with the
  // gap of 2 and 11 before the "8" that makes the 16 below. The next row takes two columns, as the
  // tilde adds none, which gives 7 + 2 + 11 = 20.
  records.emplaceBack(NodeClassInfo{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 8, 0, 0, 0, ""});
  records.emplaceBack(NodeClassInfo{"n\xCC\x83o", 4, 0, 0, 0, ""});  // a combining tilde
  records.emplaceBack(NodeClassInfo{"a", 16, 0, 0, 0, ""});
  // Six columns, three and one: the numbers end under their names.
  EXPECT_EQ(table(outcomeOf("ncc", "N", std::move(records))),
            "read_ncc  N  3 records  ok\n"
            "  nodeClass  maxProcesses  numProcesses  spareCount  totProcesses\n"
            "  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" +
                std::string(16, ' ') + "8             0           0             0\n" +
                "  n\xCC\x83o" + std::string(20, ' ') +
                "4             0           0             0\n"
                "  a                    16             0           0             0\n");
}

TEST(TableOutputTest, WidthsCountCharactersAsShownAndNoLineEndsInBlanks) {
  QSKSequence<RKPathInfo> records;
  // The first column is 13 wide, from "variable_name", so 11 blanks of padding and 2 of gap stand
  // before the "x".
  records.emplaceBack("\xC3\xA4\xC3\xA4", "x");  // two characters, four bytes
  // The empty value leaves the padding and gap behind the first cell unwritten, so this line ends
  // right after its text.
  records.emplaceBack("a\tb", "");               // shown as four characters
  records.emplaceBack("variable_name", "y");
  EXPECT_EQ(table(outcomeOf("sdc", "S", std::move(records))),
            "read_sdc  S  3 records  ok\n"
            "  variable       value\n"
            "  \xC3\xA4\xC3\xA4             x\n"
            "  a\\tb\n"
            "  variable_name  y\n");
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
