// read_sdc end to end through dfwconfig: records, the default file, the
// "cr" line per variable and the "sr" dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using Json = nlohmann::ordered_json;

// Three ways a record gets its name and value. Nested elements join into a dotted name, rk.root,
// and the text loses its outer blanks. A name attribute replaces the element name and keeps its
// own blanks. An element without text still yields a record, with an empty value.
constexpr const char* kSdc =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<configuration>\n"
    "  <rk><root>  /opt/rk  </root></rk>\n"
    "  <entry name=\" spaced \">a b</entry>\n"
    "  <empty></empty>\n"
    "</configuration>\n";

// Each inner brace list is a pair that starts with a string, so the library builds an object from
// them, not an array. The order of `pairs` is kept and matters in the comparisons.
Json records(const std::vector<std::pair<std::string, std::string>>& pairs) {
  Json array = Json::array();
  for (const auto& [variable, value] : pairs) {
    array.push_back(Json{{"variable", variable}, {"value", value}});
  }
  return array;
}

class SdcToolTest : public ::testing::Test {
 protected:
  // `sdc` with `args` in the working directory `cwd`, the given trace
  // categories on and the lines formatted as a blank and the message.
  ProcessResult run(const std::vector<std::string>& args, const std::string& categories,
                    const std::string& cwd) const {
    ProcessOptions options;
    // Being set here, the variable survives the clean-up in runTool. For "cr:sr" the child sees
    // "cr:sr:Nf:Np".
    options.environment = {{"DEBUG_REMOTEBRIDGE", categories + ":Nf:Np"}};
    options.workingDirectory = cwd;
    // -q drops the table the tool would print, and without --json the component's output stays on
    // standard output, so `out` holds trace text alone.
    std::vector<std::string> all = {"-q", "sdc"};
    all.insert(all.end(), args.begin(), args.end());
    return runTool(all, options);
  }

  TempDir dir_;
};

TEST_F(SdcToolTest, TracesEachVariableAndDumpsTheRecords) {
  const std::string path = dir_.write("SDC.xml", kSdc);
  const ProcessResult both = run({path}, "cr:sr", dir_.path());
  ASSERT_EQ(both.exitCode, 0) << describe(both);
  // The dump puts one blank inside each bracket. The name " spaced " therefore shows two blanks on
  // either side, and the empty value shows as two blanks with nothing between them.
  const std::string dump =
      " ======(SDC: RKServer path info)==================\n"
      "    [ rk.root ]-->[ /opt/rk ]\n"
      "    [  spaced  ]-->[ a b ]\n"
      "    [ empty ]-->[  ]\n"
      "=================================================\n"
      "\n";
  // The common road's "cr" lines come first.
  EXPECT_TRUE(
      both.out.ends_with(" variable[rk.root]=value[/opt/rk]\n"
                         " variable[ spaced ]=value[a b]\n"
                         " variable[empty]=value[]\n" +
                         dump))
      << both.out;

  // With "cr" off the whole output must equal the dump, which a suffix match as above could not
  // prove.
  const ProcessResult dumpOnly = run({path}, "sr", dir_.path());
  ASSERT_EQ(dumpOnly.exitCode, 0) << describe(dumpOnly);
  EXPECT_EQ(dumpOnly.out, dump);
}

TEST_F(SdcToolTest, ReadsTheDefaultFileFromTheWorkingDirectoryOrAResourceDirectory) {
  const std::string resources = dir_.makeDir("resources");
  dir_.write("resources/SDC.xml", kSdc);
  const std::string elsewhere = dir_.makeDir("elsewhere");
  // In the second case the working directory is empty, so the file can only come from the
  // directory given with --resource.
  for (const auto& [name, args, cwd] :
       {std::tuple{"working directory", std::vector<std::string>{}, resources},
        std::tuple{"Resource directory", std::vector<std::string>{"--resource", resources},
                   elsewhere}}) {
    ProcessOptions options;
    options.workingDirectory = cwd;
    std::vector<std::string> all = args;
    // The options go before the command, giving for instance `--resource DIR --json sdc`. No file
    // argument follows, which is what makes the read look for its default.
    all.insert(all.end(), {"--json", "sdc"});
    const ProcessResult r = runTool(all, options);
    ASSERT_EQ(r.exitCode, 0) << name << "\n" << describe(r);
    const Json outcome = Json::parse(r.out);
    // From the working directory the path starts as the system reports it.
    const std::string directory = cwd == resources ? asWorkingDirectory(resources) : resources;
    EXPECT_EQ(outcome["file"], directory + "/SDC.xml") << name;
    EXPECT_EQ(outcome["records"],
              records({{"rk.root", "/opt/rk"}, {" spaced ", "a b"}, {"empty", ""}}))
        << name;
  }
}

TEST_F(SdcToolTest, NoFileAnywhereFailsWith102NamingTheDefault) {
  ProcessOptions options;
  options.workingDirectory = dir_.path();
  // The directory is empty and runTool removes any Resource variable inherited from the caller, so
  // a file on the developer's machine cannot satisfy the read.
  const ProcessResult r = runTool({"--json", "sdc"}, options);
  // The process status only says that a read failed; the component's own number, 102, is in the
  // JSON document, which is written all the same.
  EXPECT_EQ(r.exitCode, 1) << describe(r);
  const Json outcome = Json::parse(r.out);
  EXPECT_EQ(outcome["result"]["status"], 102);
  EXPECT_EQ(outcome["result"]["params"], Json::array({"SDC.xml"}));
  EXPECT_EQ(outcome["records"], Json::array());
}

TEST_F(SdcToolTest, EmptyFileDumpsTheFrameOnly) {
  const std::string path =
      dir_.write("SDC.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration/>\n");
  // A root element without children is a successful read with no records, not an error, so header
  // and footer still appear.
  const ProcessResult r = run({path}, "sr", dir_.path());
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  EXPECT_EQ(r.out,
            " ======(SDC: RKServer path info)==================\n"
            "=================================================\n\n");
}

TEST(SdcExample, ReadsEveryVariable) {
  const ProcessResult r = runTool({"--json", "sdc", examplesDirectory() + "/SDC.xml"});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  // The list must match in full and in file order, so an edit to the example file needs the same
  // edit here.
  EXPECT_EQ(Json::parse(r.out)["records"], records({
                                               {"rk_server.root", "/opt/qsk/rk"},
                                               {"rk_server.bin", "/opt/qsk/rk/bin"},
                                               {"rk_server.search_path", "/opt/qsk/rk/lib"},
                                               {"RK log dir", "/var/log/qsk/rk server"},
                                               {"spool_dir", ""},
                                           }));
}

}  // namespace
}  // namespace QSK::Testing
