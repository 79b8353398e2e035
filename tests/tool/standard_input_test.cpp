// A FILE of "-": the tool reads standard input through a private copy that
// nobody sees: every output names it as --stdin-filename says, and the copy
// is gone when the tool is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;

constexpr const char* kNcc =
    "<configuration>\n"
    "  <node_classes>\n"
    "    <bignode>\n"
    "      <max_process type=\"int\">8</max_process>\n"
    "    </bignode>\n"
    "  </node_classes>\n"
    "</configuration>\n";

// Runs the tool with `input` on standard input and a temporary directory of
// its own, which must be empty again when the tool has ended.
class StandardInputTest : public ::testing::Test {
 protected:
  ProcessResult run(const std::vector<std::string>& args, const std::string& input) {
    ProcessOptions options;
    options.input = input;
    options.workingDirectory = dir_.path();
    // Which of these variables names the temporary directory depends on the platform, so all three
    // are set. Otherwise a copy could land elsewhere and the check below would see nothing.
    for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
      options.environment[variable] = temporary_;
    }
    ProcessResult r = runTool(args, options);
    // Runs after every call, including those where the tool fails. It is an EXPECT, so the caller
    // still gets the result to examine.
    EXPECT_TRUE(std::filesystem::is_empty(temporary_)) << "a copy was left behind";
    return r;
  }

  TempDir dir_;
  // Created through dir_, which therefore has to be declared first.
  std::string temporary_ = dir_.makeDir("tmp");
};

TEST_F(StandardInputTest, IsReadAndShownUnderItsName) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {"no name given", {"ncc", "-"}, "<stdin>"},
      {"a name given", {"--stdin-filename", "conf/NCC.xml", "ncc", "-"}, "conf/NCC.xml"},
      {"a name after the command word", {"ncc", "-", "--stdin-filename=edited.xml"}, "edited.xml"},
  };
  for (const auto& c : cases) {
    const ProcessResult table = run(c.args, kNcc);
    EXPECT_EQ(table.exitCode, 0) << c.name << "\n" << describe(table);
    // The four records are bignode and the three built-in node classes.
    EXPECT_THAT(table.out, StartsWith("read_ncc  " + c.shown + "  4 records  ok\n")) << c.name;
    // The warning shows the line of standard input, not of a file of that
    // name.
    EXPECT_THAT(table.err, StartsWith(c.shown + ":4:7: warning: ")) << c.name << "\n" << table.err;
    // The quoted line has eight blanks: six from the input and two that the output adds as a
    // margin.
    EXPECT_THAT(table.err, HasSubstr("\n        <max_process type=\"int\">8</max_process>\n"))
        << c.name;

    // The option is appended after the "-", so this also covers options that follow the file.
    std::vector<std::string> json = c.args;
    json.push_back("--json");
    const ProcessResult document = run(json, kNcc);
    EXPECT_EQ(document.exitCode, 0) << c.name << "\n" << describe(document);
    const Json parsed = Json::parse(document.out);
    EXPECT_EQ(parsed["file"], c.shown) << c.name;
    EXPECT_EQ(parsed["diagnostics"][0]["file"], c.shown) << c.name;
  }
}

TEST_F(StandardInputTest, ErrorsNameItAndNeverTheCopy) {
  dir_.write("conf/NCC.xml", kNcc);  // a file of the shown name, never read
  const std::vector<std::string> args{"--stdin-filename", "conf/NCC.xml", "--json", "ncc", "-"};
  const ProcessResult r = run(args, "<configuration><node_classes>\n<x>");
  EXPECT_EQ(r.exitCode, 1) << describe(r);
  const Json document = Json::parse(r.out);
  EXPECT_EQ(document["file"], "conf/NCC.xml");
  EXPECT_EQ(document["result"]["status"], 3);
  EXPECT_THAT(document["result"]["text"].get<std::string>(), HasSubstr("conf/NCC.xml:2:"));
  // Stops the test before element 0 of an empty array is used.
  ASSERT_FALSE(document["diagnostics"].empty());
  EXPECT_EQ(document["diagnostics"][0]["file"], "conf/NCC.xml");
  EXPECT_EQ(document["diagnostics"][0]["line"], 2);
  for (const char* copy : {"/proc/self/fd", "dfwconfig-copy"}) {
    EXPECT_THAT(r.out, Not(HasSubstr(copy)));
    EXPECT_THAT(r.err, Not(HasSubstr(copy)));
  }
  // Input of no bytes fails like a broken file, yet the three built-in node classes are still
  // listed.
  const ProcessResult text = run({"ncc", "-"}, "");
  EXPECT_EQ(text.exitCode, 1) << describe(text);
  EXPECT_THAT(text.err, StartsWith("<stdin>")) << text.err;
  EXPECT_THAT(text.out, StartsWith("read_ncc  <stdin>  3 records  ")) << text.out;
}

TEST_F(StandardInputTest, AmongOtherFilesAndForCheck) {
  const std::string other = dir_.write("other.xml", kNcc);
  // The same ordinary file may be given twice, unlike "-". Each argument gets its own document, in
  // the order of the command line, and equal content has to give equal records.
  const ProcessResult several = run({"--json", "ncc", other, "-", other}, kNcc);
  EXPECT_EQ(several.exitCode, 0) << describe(several);
  const Json documents = Json::parse(several.out);
  ASSERT_EQ(documents.size(), 3u);
  EXPECT_EQ(documents[0]["file"], other);
  EXPECT_EQ(documents[1]["file"], "<stdin>");
  EXPECT_EQ(documents[1]["records"], documents[0]["records"]);

  // check -: the name says which read standard input is for.
  static const struct {
    const char* name;
    const char* operation;
  } kinds[] = {{"NCC.xml", "read_ncc"}, {"conf/ncc-test.xml", "read_ncc"}, {"Rsm.xml", "read_rsm"}};
  for (const auto& k : kinds) {
    const ProcessResult check = run({"check", "-", "--stdin-filename", k.name}, kNcc);
    EXPECT_THAT(check.out, StartsWith(std::string(k.operation) + "  " + k.name + "  "))
        << k.name << "\n"
        << describe(check);
    // The first line break is also the last character, so exactly one line was printed.
    EXPECT_EQ(check.out.find('\n'), check.out.size() - 1) << "one read only:\n" << check.out;
  }
}

TEST_F(StandardInputTest, ClosedIsAFailureWithTheSystemsReason) {
  // run() always supplies input, so this test sets up its own options.
  ProcessOptions options;
  options.inputClosed = true;
  const ProcessResult r = runTool({"ncc", "-"}, options);
  // Exit code 3 keeps unreadable input apart from a read that fails, which exits with 1.
  EXPECT_EQ(r.exitCode, 3) << describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "dfwconfig: cannot read standard input: " +
                       std::string(platformFacts().closedOutputText) + "\n");
}

TEST_F(StandardInputTest, MisuseIsBadUsage) {
  // The input is a readable configuration in every case, so the refusal can only come from the
  // arguments. In the last case NCC.xml does not even exist, and the message is still about the
  // option.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"read twice", {"ncc", "-", "-"}, "standard input can be read once, and - is given 2 times"},
      {"check without a name", {"check", "-"}, "check - needs --stdin-filename NAME"},
      {"check with a name of no kind",
       {"check", "-", "--stdin-filename", "conf/site.xml"},
       "starts with none of RSM, DSC, SDC and NCC"},
      {"a name without -",
       {"--stdin-filename", "NCC.xml", "ncc", "NCC.xml"},
       "--stdin-filename names standard input, which only a FILE (or check DIR) of - reads"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c.args, kNcc);
    EXPECT_TRUE(isBadUsage(r, c.message)) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing
