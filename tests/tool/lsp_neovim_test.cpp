// A real editor, Neovim's built-in language client run headless, drives
// dfwconfig lsp: the diagnostics reach the editor at their ranges, and go
// when the text is corrected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using Json = nlohmann::json;

constexpr const char* kNeovim = "/usr/bin/nvim";

class NeovimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(platformFacts().osType) != "LINUX") {
      GTEST_SKIP() << "the editor runs on Linux only";
    }
    ASSERT_TRUE(std::filesystem::exists(kNeovim)) << "scripts/install-deps installs neovim";
  }

  // Runs the script on `file` with `environment` added; returns its report.
  Json edit(const std::string& file, const std::map<std::string, std::string>& environment) {
    ProcessOptions options;
    const std::string out = dir_.file("report.json");
    options.environment = {{"DFWCONFIG", toolPath()},
                           {"LSP_FILE", file},
                           {"LSP_OUT", out},
                           // The editor keeps nothing of the user's.
                           {"HOME", dir_.makeDir("home")},
                           {"XDG_CONFIG_HOME", dir_.file("home")},
                           {"XDG_DATA_HOME", dir_.file("home")},
                           {"XDG_STATE_HOME", dir_.file("home")}};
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

  static constexpr const char* kScript = QSK_NEOVIM_SCRIPT;
  TempDir dir_;
};

TEST_F(NeovimTest, ATypoIsFlaggedAtItsNameAndGoesWhenCorrected) {
  const std::string file = dir_.write("conf/RSM.xml",
                                      "<configuration>\n"
                                      "  <RSM>\n"
                                      "    <local>\n"
                                      "      <servcies>QSK.Util.Timer</servcies>\n"
                                      "    </local>\n"
                                      "  </RSM>\n"
                                      "</configuration>\n");
  const Json report =
      edit(file, {{"LSP_FIX", "type"}, {"LSP_FROM", "servcies"}, {"LSP_TO", "services"}});
  ASSERT_EQ(report.value("steps", Json::array()).size(), 2u) << report.dump(1);
  const Json& opened = report["steps"][0];
  ASSERT_TRUE(opened["reached"]) << report.dump(1);
  ASSERT_EQ(opened["diagnostics"].size(), 1u) << report.dump(1);
  const Json& warning = opened["diagnostics"][0];
  EXPECT_EQ(warning["code"], "unknown-name");
  EXPECT_EQ(warning["severity"], 2);  // vim.diagnostic.severity.WARN
  EXPECT_THAT(warning["message"].get<std::string>(), ::testing::HasSubstr("\"servcies\""));
  // "<servcies" on the fourth line.
  EXPECT_EQ(warning["lnum"], 3);
  EXPECT_EQ(warning["col"], 6);
  EXPECT_EQ(warning["end_lnum"], 3);
  EXPECT_EQ(warning["end_col"], 15);

  const Json& changed = report["steps"][1];
  EXPECT_TRUE(changed["reached"]) << report.dump(1);
  EXPECT_EQ(changed["diagnostics"], Json::array());
  EXPECT_EQ(report["buffer"][3], "      <services>QSK.Util.Timer</services>");
}

}  // namespace
}  // namespace QSK::Testing
