// The typical mistakes in configuration files, each through the real tool:
// a diagnostic at the right line and column in the text form and in JSON,
// and exit status 1 under --strict; the examples give none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

std::string lineOf(const std::string& text, int number) {
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line); ++i) {
  }
  return line;
}

struct Mistake {
  const char* name;
  const char* command;
  std::string file;
  const char* severity;
  const char* code;
  int line;
  int column;
  const char* entry;
  const char* messagePart;
};

// Checks the diagnostic of `m` in the text form: its line, the source line
// and the caret under the column.
void expectTextDiagnostic(const Mistake& m, const std::string& path, const std::string& err) {
  const std::string header = path + ":" + std::to_string(m.line) + ":" + std::to_string(m.column) +
                             ": " + m.severity + ": ";
  const std::size_t at = err.find(header);
  ASSERT_NE(at, std::string::npos) << m.name << "\n" << err;
  const std::size_t end = err.find('\n', at);
  const std::string first = err.substr(at, end - at);
  EXPECT_THAT(first, HasSubstr(m.messagePart)) << m.name;
  EXPECT_THAT(first, ::testing::EndsWith(std::string(" [") + m.code + "]")) << m.name;
  const std::string source = "  " + lineOf(m.file, m.line) + "\n";
  const std::string caret = std::string(2 + m.column - 1, ' ') + "^\n";
  EXPECT_EQ(err.substr(end + 1, source.size() + caret.size()), source + caret) << m.name;
}

TEST(DfwConfigMistakes, EachIsOneDiagnosticAtItsPlace) {
  const Mistake cases[] = {
      {"RSM: services misspelt", "rsm",
       configuration("  <RSM>\n    <local>\n      <servcies>QSK.Util.Timer</servcies>\n"
                     "    </local>\n  </RSM>\n"),
       "warning", "unknown-name", 5, 7, "RSM.local.servcies", "servcies"},
      {"RSM: node_class_name misspelt", "rsm",
       configuration("  <RSM>\n    <remote>\n      <families>\n        <core>\n"
                     "          <node_class_nmae>big</node_class_nmae>\n"
                     "          <services>A</services>\n"
                     "        </core>\n      </families>\n    </remote>\n  </RSM>\n"),
       "warning", "unknown-name", 7, 11, "RSM.remote.families.core.node_class_nmae",
       "node_class_nmae"},
      {"RSM: families misspelt", "rsm",
       configuration("  <RSM>\n    <remote>\n      <familes>\n        <core>\n"
                     "          <services>A</services>\n"
                     "        </core>\n      </familes>\n    </remote>\n  </RSM>\n"),
       "warning", "unknown-name", 5, 7, "RSM.remote.familes.core.services",
       "did you mean \"families\"?"},
      {"NCC: max_processes misspelt", "ncc",
       configuration("  <node_classes>\n    <bignode>\n"
                     "      <max_process type=\"int\">8</max_process>\n"
                     "    </bignode>\n  </node_classes>\n"),
       "warning", "unknown-name", 5, 7, "node_classes.bignode.max_process", "max_process"},
      {"NCC: no node_classes around the node classes", "ncc",
       configuration("  <bignode><max_processes type=\"int\">8</max_processes></bignode>\n"),
       "warning", "outside-node-classes", 3, 12, "bignode.max_processes",
       "attribute \"max_processes\" of node class \"max_processes\""},
      {"NCC: max_processes without type=\"int\"", "ncc",
       configuration("  <node_classes>\n    <bignode>\n"
                     "      <max_processes>8</max_processes>\n"
                     "    </bignode>\n  </node_classes>\n"),
       "warning", "max-processes-not-int", 5, 7, "node_classes.bignode.max_processes", "stays 64"},
      {"NCC: node class given twice", "ncc",
       configuration("  <node_classes>\n"
                     "    <big><max_processes type=\"int\">8</max_processes></big>\n"
                     "    <big><max_processes type=\"int\">16</max_processes></big>\n"
                     "  </node_classes>\n"),
       "warning", "duplicate-value", 5, 10, "node_classes.big.max_processes", "2 times"},
      {"DSC: port with a letter", "dsc",
       configuration("  <sd_servers>\n    <a>127.0.0.1!70x1,127.0.0.1!7002</a>\n"
                     "  </sd_servers>\n"),
       "warning", "bad-port", 4, 5, "sd_servers.a", "\"70x1\""},
      {"DSC: port beyond 65535", "dsc",
       configuration("  <sd_servers>\n    <a>127.0.0.1!7001,127.0.0.1!99999</a>\n"
                     "  </sd_servers>\n"),
       "warning", "bad-port", 4, 5, "sd_servers.a", "\"99999\""},
      {"DSC: negative port", "dsc",
       configuration("  <sd_servers>\n    <a>::1!-1,::1!7002</a>\n  </sd_servers>\n"), "warning",
       "bad-port", 4, 5, "sd_servers.a", "\"-1\""},
      {"DSC: no comma (110)", "dsc",
       configuration("  <sd_servers>\n    <ok>127.0.0.1!7001,127.0.0.1!7002</ok>\n"
                     "    <a>127.0.0.1!7001;127.0.0.1!7002</a>\n"
                     "  </sd_servers>\n"),
       "error", "DfwConfigReaderErrors.110", 5, 5, "sd_servers.a", "127.0.0.1!7001;127.0.0.1!7002"},
      {"RSM: misplaced group (105)", "rsm",
       configuration("  <RSM>\n    <local><services>A</services></local>\n"
                     "    <fast><services>B</services></fast>\n  </RSM>\n"),
       "error", "DfwConfigReaderErrors.105", 5, 11, "RSM.fast.services", "\"fast\""},
      {"a load error at the attribute", "sdc",
       configuration("  <a>\n    <b type=\"integer\">1</b>\n  </a>\n"), "error",
       "QSKConfigurationErrors.3", 4, 14, "", "\"integer\""},
      {"SDC: variable given twice", "sdc", configuration("  <root>/a</root>\n  <root>/b</root>\n"),
       "warning", "duplicate-variable", 4, 3, "root", "root"},
  };
  for (const Mistake& m : cases) {
    TempDir dir;
    const std::string path = dir.write("conf.xml", m.file);
    const bool error = std::string(m.severity) == "error";

    const ProcessResult text = runTool({m.command, path});
    EXPECT_EQ(text.exitCode, error ? 1 : 0) << m.name << "\n" << describe(text);
    expectTextDiagnostic(m, path, text.err);

    const ProcessResult strict = runTool({"--strict", "--quiet", m.command, path});
    EXPECT_EQ(strict.exitCode, 1) << m.name << "\n" << describe(strict);
    EXPECT_EQ(strict.out, "") << m.name;

    const ProcessResult json = runTool({"--json", m.command, path});
    EXPECT_EQ(json.exitCode, error ? 1 : 0) << m.name << "\n" << describe(json);
    EXPECT_EQ(json.err, "") << m.name;
    const Json document = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << m.name << "\n" << json.out;
    const Json expected{
        {"severity", m.severity}, {"code", m.code},
        {"file", path},           {"line", m.line},
        {"column", m.column},     {"entry", *m.entry != '\0' ? Json(m.entry) : Json(nullptr)}};
    int found = 0;
    for (Json diagnostic : document["diagnostics"]) {
      diagnostic.erase("message");
      diagnostic.erase("replacements");
      if (diagnostic == expected) ++found;
    }
    EXPECT_EQ(found, 1) << m.name << "\n" << document["diagnostics"].dump(2);
  }
}

TEST(DfwConfigMistakes, EveryMisplacedGroupIsItsOwnError) {
  TempDir dir;
  const std::string path =
      dir.write("RSM.xml", configuration("  <RSM>\n"
                                         "    <fast><services>A</services></fast>\n"
                                         "    <local><services>B</services></local>\n"
                                         "    <slow><services>C</services></slow>\n"
                                         "    <quick><services>D</services></quick>\n"
                                         "  </RSM>\n"));
  const ProcessResult r = runTool({"--json", "rsm", path});
  EXPECT_EQ(r.exitCode, 1) << describe(r);
  const Json document = Json::parse(r.out, nullptr, false);
  ASSERT_TRUE(document.is_object()) << r.out;
  EXPECT_EQ(document["result"]["status"], 108);
  std::vector<std::pair<int, std::string>> errors;
  for (const Json& diagnostic : document["diagnostics"]) {
    if (diagnostic["severity"] == "error") {
      errors.emplace_back(diagnostic["line"].get<int>(), diagnostic["code"].get<std::string>());
    }
  }
  const std::vector<std::pair<int, std::string>> expected{{4, "DfwConfigReaderErrors.105"},
                                                          {6, "DfwConfigReaderErrors.105"},
                                                          {7, "DfwConfigReaderErrors.105"}};
  EXPECT_EQ(errors, expected) << document["diagnostics"].dump(2);
}

TEST(DfwConfigMistakes, MissingFileSaysWhereItWasLookedFor) {
  TempDir dir;
  dir.makeDir("conf");
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const ProcessResult r =
      runTool({"--resource", dir.file("conf"), "--json", "ncc", "NCC.xml"}, options);
  EXPECT_EQ(r.exitCode, 1) << describe(r);
  const Json document = Json::parse(r.out, nullptr, false);
  ASSERT_EQ(document["diagnostics"].size(), 1u) << r.out;
  const std::string message = document["diagnostics"][0]["message"];
  EXPECT_THAT(message, HasSubstr(dir.file("NCC.xml")));
  EXPECT_THAT(message, HasSubstr(dir.file("conf/NCC.xml")));
}

}  // namespace
}  // namespace QSK::Testing
