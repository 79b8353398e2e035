// A real editor, Neovim's built-in language client run headless, drives
// dfwconfig lsp: the diagnostics reach the editor at their ranges, the quick
// fix corrects the text, and the diagnostics go when the text is right.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/lsp_documents.h"
#include "tests/support/platform_facts.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

constexpr const char* kNeovim = "/usr/bin/nvim";
constexpr const char* kScript = QSK_NEOVIM_SCRIPT;

class NeovimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(platformFacts().osType) != "LINUX") {
      GTEST_SKIP() << "the editor runs on Linux only";
    }
    ASSERT_TRUE(std::filesystem::exists(kNeovim)) << "scripts/install-deps installs neovim";
  }

  // Runs the script on `file` with `environment` added; returns its report
  // (steps, each with the diagnostics then; the buffer at the end).
  Json edit(const std::string& file, const std::map<std::string, std::string>& environment) {
    ProcessOptions options;
    const std::string out = dir_.file("report.json");
    std::filesystem::remove(out);
    const std::string home = dir_.makeDir("home");
    options.environment = {{"DFWCONFIG", toolPath()},
                           {"LSP_FILE", file},
                           {"LSP_OUT", out},
                           // The editor keeps nothing of the user's.
                           {"HOME", home},
                           {"XDG_CONFIG_HOME", home},
                           {"XDG_DATA_HOME", home},
                           {"XDG_STATE_HOME", home}};
    for (const auto& [key, value] : environment) options.environment[key] = value;
    options.workingDirectory = dir_.path();
    const ProcessResult r = runGuarded({kNeovim, "--headless", "-u", "NONE", "-i", "NONE", "-c",
                                        "luafile " + std::string(kScript)},
                                       options, 120);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    if (!std::filesystem::exists(out)) {
      ADD_FAILURE() << "no report: " << describe(r);
      return Json::object();
    }
    return Json::parse(readFile(out));
  }

  TempDir dir_;
};

// The steps' names and whether each was reached.
Json stepsOf(const Json& report) {
  Json steps = Json::array();
  for (const Json& step : report.value("steps", Json::array())) {
    steps.push_back({step["name"], step["reached"]});
  }
  return steps;
}

TEST_F(NeovimTest, ATypoIsFlaggedAtItsNameAndTheQuickFixCorrectsIt) {
  const std::string file = dir_.write("conf/RSM.xml", kRsmWithTypo);
  // The editor's quick fix, and the user typing the correction.
  for (const char* fix : {"quickfix", "type"}) {
    SCOPED_TRACE(fix);
    const Json report =
        edit(file, {{"LSP_FIX", fix}, {"LSP_FROM", "servcies"}, {"LSP_TO", "services"}});
    ASSERT_EQ(stepsOf(report), Json::parse(R"([["opened", true], ["changed", true]])"))
        << report.dump(1);
    const Json& opened = report["steps"][0]["diagnostics"];
    ASSERT_EQ(opened.size(), 1u) << report.dump(1);
    EXPECT_EQ(opened[0]["code"], "unknown-name");
    EXPECT_EQ(opened[0]["severity"], 2);  // vim.diagnostic.severity.WARN
    EXPECT_THAT(opened[0]["message"].get<std::string>(), HasSubstr("\"servcies\""));
    // "<servcies" on the fourth line.
    EXPECT_EQ(opened[0]["lnum"], 3);
    EXPECT_EQ(opened[0]["col"], 6);
    EXPECT_EQ(opened[0]["end_lnum"], 3);
    EXPECT_EQ(opened[0]["end_col"], 15);
    EXPECT_EQ(report["steps"][1]["diagnostics"], Json::array());
    // Start and end tag both.
    EXPECT_EQ(report["buffer"][3], "      <services>QSK.Util.Timer</services>");
  }
  EXPECT_EQ(readFile(file).find("<services>"), std::string::npos) << "the editor wrote nothing";
}

TEST_F(NeovimTest, ANodeClassMissingFromNccIsFlaggedUntilNccGainsIt) {
  const std::string rsm = dir_.write("conf/RSM.xml", kRsmNamingBignode);
  const std::string ncc = dir_.write("conf/NCC.xml", nccDefining("smallnode"));
  // The RSM file stays as it is; NCC's buffer gains the node class.
  const Json report = edit(rsm, {{"LSP_FIX", "none"},
                                 {"LSP_OTHER", ncc},
                                 {"LSP_OTHER_FROM", "smallnode"},
                                 {"LSP_OTHER_TO", "bignode"}});
  ASSERT_EQ(stepsOf(report), Json::parse(R"([["opened", true], ["other changed", true]])"))
      << report.dump(1);
  const Json& opened = report["steps"][0]["diagnostics"];
  ASSERT_EQ(opened.size(), 1u) << report.dump(1);
  EXPECT_EQ(opened[0]["code"], "unknown-node-class");
  EXPECT_EQ(opened[0]["lnum"], 5);
  EXPECT_EQ(report["steps"][1]["diagnostics"], Json::array());
}

TEST_F(NeovimTest, HoverOnANodeClassShowsItsLimit) {
  const std::string ncc = dir_.write("conf/NCC.xml",
                                     "<configuration>\n"
                                     "  <node_classes>\n"
                                     "    <bignode>\n"
                                     "      <max_processes type=\"int\">8</max_processes>\n"
                                     "      <comment>x</comment>\n"
                                     "    </bignode>\n"
                                     "  </node_classes>\n"
                                     "</configuration>\n");
  const Json report =
      edit(ncc, {{"LSP_FIX", "none"}, {"LSP_HOVER_LINE", "2"}, {"LSP_HOVER_CHARACTER", "6"}});
  ASSERT_EQ(stepsOf(report), Json::parse(R"([["opened", true]])")) << report.dump(1);
  EXPECT_THAT(report.value("hover", ""), HasSubstr("Node class `bignode`")) << report.dump(1);
  EXPECT_THAT(report.value("hover", ""), HasSubstr("process limit: 8\n")) << report.dump(1);
}

}  // namespace
}  // namespace QSK::Testing
