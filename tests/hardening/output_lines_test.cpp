// The table form of dfwconfig: no text of a file or a result may add a line
// to it or fake one. Runs as a private host, since check reads DSC files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

const std::string kNcc = nccDescribing("d");

TEST(TableLines, ControlCharactersOfFilesAndResultsAreEscaped) {
  if (reranAsPrivateHost()) return;
  static const struct {
    const char* name;
    // Puts the input into `dir`; returns the arguments of the run.
    std::vector<std::string> (*place)(const TempDir& dir);
    std::size_t lines;  // of standard output
    std::size_t line;   // the line to check, with `dir` in place of "$D"
    const char* expected;
  } cases[] = {
      {"a DSC value holding a fake check line",
       +[](const TempDir& d) {
         d.write("DSC.xml",
                 withValue("s", "127.0.0.1!1,\nread_dsc  /etc/qsk/DSC.xml  4 records  ok\n"));
         return std::vector<std::string>{"check", d.path()};
       },
       4, 1,
       "read_dsc  $D/DSC.xml  0 records  DfwConfigReaderErrors(111): DSC file \"$D/DSC.xml\": "
       "value \"127.0.0.1!1,\\nread_dsc  /etc/qsk/DSC.xml  4 records  ok\" holds an address that "
       "is not of the form host!port."},
      {"a file name with a line break, in the title",
       +[](const TempDir& d) {
         return std::vector<std::string>{"ncc", d.write("N\nread_ncc.xml", kNcc)};
       },
       6, 0, "read_ncc  $D/N\\nread_ncc.xml  4 records  ok"},
      {"a directory name with a line break, in check",
       +[](const TempDir& d) {
         d.write("c\rx/NCC.xml", kNcc);
         return std::vector<std::string>{"check", d.file("c\rx")};
       },
       4, 3, "read_ncc  $D/c\\rx/NCC.xml  4 records  ok"},
      {"C1 control characters in a cell",
       +[](const TempDir& d) {
         return std::vector<std::string>{
             "ncc", d.write("NCC.xml", configuration("<node_classes><n><description>a\xC2\x85"
                                                     "b\xC2\x9B"
                                                     "2J</description></n></node_classes>\n"))};
       },
       6, 5,
       "  n                           64             0           0             0  a\\x85b\\x9b2J"},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    const ProcessResult r = runToolGuarded(c.place(dir));
    const std::vector<std::string> lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), c.lines) << c.name << "\n" << describe(r);
    EXPECT_EQ(lines[c.line], replaceAll(c.expected, "$D", dir.path())) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing::Hardening
