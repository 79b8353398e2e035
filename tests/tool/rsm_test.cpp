// read_rsm end to end through dfwconfig: the "rr" output byte for byte, and
// the failures 107 and 108 with the records they still deliver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using Json = nlohmann::json;

// Checks the rsm command in two forms: the trace text against a stored golden file, and the --json
// outcome against records built by record(). Expected texts hold "@FILE@" where the tool prints
// the path, and each test fills it in once its temporary directory is known. The rule below is how
// goldenOutput() finds the place for the opening line, so it has to match the one in the golden
// data character for character.
const std::string kRule = "=================================================\n";

// Everything "rr" prints for the golden file (tests/golden/RSM.rr, "@FILE@"
// for the file); `opening` is print_rsm's opening trace line (with "tr" on),
// before its first rule.
std::string goldenOutput(const std::string& opening) {
  std::string output = testData("golden/RSM.rr");
  // An empty opening leaves the text as it is. If the rule is not in the data, find() gives npos
  // and insert() throws, so a changed golden file shows up as a failure here.
  output.insert(output.find(kRule), opening);
  return output;
}

TEST(RsmTool, TraceOutputByteForByte) {
  TempDir dir;
  const std::string golden = dir.write("golden/RSM.xml", testData("golden/RSM.xml"));
  const std::string missing = dir.file("missing.xml");
  // The first three cases read the same file and differ only in the trace categories. The exit
  // code stays 1 in all of them, while the output goes from the dump, over the dump with one more
  // line, to nothing once "rr" is off.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string trace;
    int exitCode;
    std::string out;
  } cases[] = {
      {"dumps and summary", {"-q", "rsm", golden}, "rr:Nf:Np", 1, goldenOutput("")},
      {"opening line with tr", {"-q", "rsm", golden}, "tr:rr:Nf:Np", 1, goldenOutput(" \n")},
      {"nothing without rr", {"-q", "rsm", golden}, "tr:Nf:Np", 1, ""},
      {"no file specified", {"-q", "rsm"}, "rr:Nf:Np", 0, " No RSM file specified\n"},
      {"missing file",
       {"-q", "rsm", missing},
       "rr:Nf:Np",
       1,
       " Error in @FILE@, rstat[DfwConfigReaderErrors(102): Configuration file \"@FILE@\" does "
       "not exist.]\n"},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.environment["DEBUG_REMOTEBRIDGE"] = c.trace;
    const ProcessResult r = runTool(c.args, options);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << describe(r);
    // The last argument is the file. In the case without one it is the word "rsm", which does no
    // harm because that expected text has no "@FILE@".
    EXPECT_EQ(r.out, replaceAll(c.out, "@FILE@", c.args.back())) << c.name;
    // Standard error holds the failure's diagnostic and nothing of the
    // component's output.
    if (c.exitCode == 0) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      // Every case that exits with 1 has its file as the last argument, which this check relies
      // on.
      EXPECT_THAT(r.err, ::testing::StartsWith(c.args.back() + ":")) << c.name;
      EXPECT_THAT(r.err, ::testing::HasSubstr(" error: ")) << c.name;
    }
  }
}

// Builds a complete record with all twelve attributes, empty unless given. The JSON values are
// compared whole, so an attribute that the tool leaves out or adds fails the test just as a wrong
// value does.
Json record(const std::string& name, const std::string& kernel, const std::string& family = "",
            const std::string& nodeClass = "") {
  Json attributes = Json::object();
  for (const char* key : {"arch", "kernel", "family", "osType", "numCPUs", "memSize", "memAvail",
                          "load", "nodeClass", "appKey", "callerPid", "serviceTable"}) {
    attributes[key] = "";
  }
  attributes["kernel"] = kernel;
  attributes["family"] = family;
  attributes["nodeClass"] = nodeClass;
  return Json{{"serviceName", name}, {"attributes", attributes}};
}

TEST(RsmTool, StructuralFailuresStillListTheRecords) {
  TempDir dir;
  // In the case for 108, svcA keeps the unknown word "fast" as its kernel, and x, in a local
  // nested inside a local, gets an empty one. The params give the count before the file, while the
  // text names the file first.
  const struct {
    const char* name;
    std::string body;
    int status;
    std::vector<std::string> params;
    std::string text;
    Json records;
  } cases[] = {
      {"no group RSM (107)",
       "  <apps><services>svcZ</services></apps>\n",
       107,
       {"@FILE@"},
       "DfwConfigReaderErrors(107): RSM file \"@FILE@\" has no group \"RSM\".",
       Json::array({record("svcZ", "")})},
      {"structural errors (108)",
       "  <RSM><fast><services>svcA</services></fast>\n"
       "  <local><services>svcB</services><local><services>x</services></local></local></RSM>\n",
       108,
       {"2", "@FILE@"},
       "DfwConfigReaderErrors(108): RSM file \"@FILE@\": 2 structural error(s) found.",
       Json::array({record("svcA", "fast"), record("svcB", "local"), record("x", "")})},
  };
  for (const auto& c : cases) {
    // The case's name becomes a directory, so each case has a file of its own that is still called
    // RSM.xml.
    const std::string path = dir.write(std::string(c.name) + "/RSM.xml", configuration(c.body));
    const ProcessResult r = runTool({"--json", "rsm", path});
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << describe(r);
    // With exceptions turned off, output that is not JSON gives a discarded value, and the next
    // line can show what the tool printed instead.
    const Json document = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << c.name << "\n" << describe(r);
    EXPECT_EQ(document["operation"], "read_rsm") << c.name;
    EXPECT_EQ(document["file"], path) << c.name;
    EXPECT_EQ(document["result"]["status"], c.status) << c.name;
    std::vector<std::string> params = c.params;
    // The cases are const, so the path is filled into a copy.
    for (std::string& param : params) param = replaceAll(param, "@FILE@", path);
    EXPECT_EQ(document["result"]["params"], Json(params)) << c.name;
    EXPECT_EQ(document["result"]["text"], replaceAll(c.text, "@FILE@", path)) << c.name;
    EXPECT_EQ(document["records"], c.records) << c.name;
  }
}

TEST(RsmTool, ExampleFileReads) {
  const ProcessResult r = runTool({"--json", "rsm", examplesDirectory() + "/RSM.xml"});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  const Json document = Json::parse(r.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << describe(r);
  EXPECT_EQ(document["result"]["status"], 0);
  // The array comparison depends on order, and the expected records run by service name. The
  // patterns "Job?" and "Report.*" are delivered as written, not expanded. A change to the example
  // file needs the same change here.
  EXPECT_EQ(document["records"],
            Json::array(
                {record("QSK.Batch.Job?", "remote"), record("QSK.Client.Console", "client"),
                 record("QSK.Compute.Solver", "remote", "", "bignode"),
                 record("QSK.Framework.Licensing", "remoteunique"),
                 record("QSK.Framework.Registry", "localunique"), record("QSK.Report.*", "remote"),
                 record("QSK.Storage.Archive", "remote", "storage", "bignode"),
                 record("QSK.Storage.Index", "remote", "storage", "bignode"),
                 record("QSK.Util.Scheduler", "local"), record("QSK.Util.Timer", "local")}));
}

}  // namespace
}  // namespace QSK::Testing
