// Near misses of the names the readers know, through the real tool: the
// warning stands at the element whose name is wrong, says what was meant,
// and carries the correction as replacements that, applied to the file,
// make the warning go away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

// Runs the tool on files with misspelt names, applies the corrections it offers and runs it again
// to see the warning gone. diagnosticsOf() picks the diagnostics of one code from the JSON
// outcome, editsOf() turns their replacements into values of this type, and applied() writes them
// into the text. Lines and columns count from 1. A list of edits has to be in the order of the
// text, because applied() works through it from the back. Keys given with --set and node classes
// checked across two files are covered by tests of their own.
struct Edit {
  int line;
  int column;
  std::string text;
  std::string replacement;
};

// `text` with `edits` applied (ASCII text: columns are bytes), the later
// ones first so that the earlier positions stay valid.
std::string applied(const std::string& text, const std::vector<Edit>& edits) {
  std::vector<std::string> lines = splitLines(text);
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    // at() throws for a line the text does not have, so a wrong position ends the test instead of
    // changing other memory.
    std::string& line = lines.at(edit->line - 1);
    EXPECT_EQ(line.substr(edit->column - 1, edit->text.size()), edit->text);
    line.replace(edit->column - 1, edit->text.size(), edit->replacement);
  }
  std::string out;
  // Every line gets a line break, the last one too, so the result always ends with one.
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::vector<Edit> editsOf(const Json& diagnostic, const std::string& path) {
  std::vector<Edit> edits;
  // A diagnostic without a correction gives an empty list. The key has to be tested first because
  // reading a missing key of a const object is not allowed.
  if (!diagnostic.contains("replacements")) return edits;
  for (const Json& r : diagnostic["replacements"]) {
    // A replacement for any other file would be applied to the wrong text.
    EXPECT_EQ(r["file"], path);
    edits.push_back({r["line"].get<int>(), r["column"].get<int>(), r["text"].get<std::string>(),
                     r["replacement"].get<std::string>()});
  }
  return edits;
}

// The diagnostics of `code` in a --json outcome, as "line:column entry".
std::vector<Json> diagnosticsOf(const Json& document, const std::string& code) {
  // Keeps the order of the document, which callers rely on when they match warnings with expected
  // messages by index.
  std::vector<Json> found;
  for (const Json& d : document["diagnostics"]) {
    if (d["code"] == code) found.push_back(d);
  }
  return found;
}

TEST(DfwConfigSuggestions, EachNearMissIsCorrectedWhereItIsWritten) {
  const struct {
    const char* name;
    const char* command;
    std::string file;
    const char* code;
    int line;
    int column;
    const char* messagePart;
    std::vector<std::pair<int, int>> edits;  // line, column of each replaced text
    const char* fixedRecord;                 // in the --json records once the edits are applied
  } cases[] = {
      {"NCC attribute misspelt",
       "ncc",
       configuration("  <node_classes>\n    <bignode>\n"
                     "      <max_process type=\"int\">8</max_process>\n"
                     "    </bignode>\n  </node_classes>\n"),
       "unknown-name",
       5,
       7,
       "did you mean \"max_processes\"?",
       {{5, 8}, {5, 34}},
       "\"maxProcesses\":8"},
      {"RSM group misspelt, blamed on it and not on its children",
       "rsm",
       configuration("  <RSM>\n    <remote>\n"
                     "      <familes><core><services>A</services>"
                     "<node_class_name>big</node_class_name></core></familes>\n"
                     "    </remote>\n  </RSM>\n"),
       "unknown-name",
       5,
       7,
       "did you mean \"families\"?",
       {{5, 8}, {5, 91}},
       "\"family\":\"core\""},
      {"RSM variable in another case",
       "rsm",
       configuration("  <RSM><local><Services>A</Services></local></RSM>\n"),
       "unknown-name",
       3,
       15,
       "did you mean \"services\"?",
       {{3, 16}, {3, 28}},
       "\"kernel\":\"local\""},
      {"RSM execution type misspelt in a name attribute",
       "rsm",
       configuration("  <RSM><type name=\"remtoe\"><services>A</services></type></RSM>\n"),
       "unknown-name",
       3,
       8,
       "did you mean \"remote\"?",
       {{3, 20}},
       "\"kernel\":\"remote\""},
      {"RSM top group in another case, an empty element inside",
       "rsm",
       configuration("  <rsm>\n    <local><services>A</services><x list=\"true\"/></local>\n"
                     "  </rsm>\n"),
       "unknown-name",
       3,
       3,
       "did you mean \"RSM\"?",
       {{3, 4}, {5, 5}},
       "\"kernel\":\"local\""},
      {"NCC wrapper misspelt",
       "ncc",
       configuration(
           "  <node_clases>\n    <big><max_processes type=\"int\">8</max_processes></big>\n"
           "  </node_clases>\n"),
       "outside-node-classes",
       3,
       3,
       "did you mean \"node_classes\"?",
       {{3, 4}, {5, 5}},
       "\"nodeClass\":\"big\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.write("conf.xml", c.file);
    const ProcessResult r = runTool({"--json", c.command, path});
    const Json document = Json::parse(r.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << c.name << "\n" << describe(r);
    const std::vector<Json> found = diagnosticsOf(document, c.code);
    // Exactly one diagnostic is allowed, so the same mistake must not be reported again for the
    // children of the element.
    ASSERT_EQ(found.size(), 1u) << c.name << "\n" << document["diagnostics"].dump(2);
    const Json& d = found[0];
    EXPECT_EQ(d["line"], c.line) << c.name;
    EXPECT_EQ(d["column"], c.column) << c.name;
    EXPECT_THAT(d["message"].get<std::string>(), HasSubstr(c.messagePart)) << c.name;
    // Nothing else is blamed for the same mistake.
    for (const Json& other : document["diagnostics"]) {
      // Errors may stand beside the warning, since a misspelt group can also make the read fail. A
      // second warning may not.
      if (other != d) {
        EXPECT_EQ(other["severity"], "error") << c.name << "\n" << other.dump(2);
      }
    }
    const std::vector<Edit> edits = editsOf(d, path);
    // Only the places are compared here. The replaced text is checked by applied(), and the new
    // text by the second run.
    std::vector<std::pair<int, int>> places;
    for (const Edit& e : edits) places.emplace_back(e.line, e.column);
    EXPECT_EQ(places, c.edits) << c.name << "\n" << d.dump(2);

    // Overwrites the same file, so the second run differs from the first in nothing but the
    // corrections.
    dir.write("conf.xml", applied(c.file, edits));
    const ProcessResult fixed = runTool({"--json", c.command, path});
    const Json again = Json::parse(fixed.out, nullptr, false);
    ASSERT_TRUE(again.is_object()) << c.name << "\n" << describe(fixed);
    // Looks only for the code of this case. Other diagnostics may remain after the correction.
    EXPECT_TRUE(diagnosticsOf(again, c.code).empty()) << c.name << "\n" << again.dump(2);
    // dump() without an indent writes no blanks, which is why the expected parts have none after
    // the colon. Finding the value shows that the corrected name is really read and not just
    // accepted without a warning.
    EXPECT_THAT(again["records"].dump(), HasSubstr(c.fixedRecord)) << c.name;
  }
}

// A --set key that nothing reads is a warning of its own; the read is the
// same as without it.
TEST(DfwConfigSuggestions, SettingsThatNothingReadsAreWarnedAbout) {
  TempDir dir;
  const std::string ncc =
      dir.write("NCC.xml", configuration("  <node_classes><big><max_processes type=\"int\">8"
                                         "</max_processes></big></node_classes>\n"));
  // A key close to a known one gets a suggestion, and a key far from all of them gets the list of
  // keys that are read. The debug variable is a real name in the wrong place, so its message says
  // where it is read from. The last case expects no warning at all.
  const struct {
    const char* name;
    std::vector<std::string> settings;
    std::vector<std::string> messageParts;  // one per warning
  } cases[] = {
      {"a key misspelt", {"RemotingNCConfigFlie=" + ncc}, {"did you mean RemotingNCConfigFile?"}},
      {"a key in another case", {"resource=/r"}, {"did you mean Resource?"}},
      {"a key far from any", {"Colour=blue"}, {"(it reads RemotingSMConfigFile, "}},
      {"a process environment variable",
       {"DEBUG_REMOTEBRIDGE=nr"},
       {"the component reads DEBUG_REMOTEBRIDGE from the process environment, not from "
        "--set"}},
      {"keys that are read", {"RemotingSDConfigFile=x.xml", "QSKConfigMaxFileBytes=9999"}, {}},
  };
  // The outcome without any setting is the measure for all cases. Records and result have to equal
  // it, while the diagnostics are meant to differ.
  const Json plain = Json::parse(runTool({"--json", "ncc", ncc}).out, nullptr, false);
  for (const auto& c : cases) {
    std::vector<std::string> args;
    for (const std::string& setting : c.settings) {
      args.push_back("--set");
      args.push_back(setting);
    }
    args.insert(args.end(), {"--json", "ncc", ncc});
    const ProcessResult r = runTool(args);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    const Json document = Json::parse(r.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << c.name << "\n" << describe(r);
    EXPECT_EQ(document["records"], plain["records"]) << c.name;
    EXPECT_EQ(document["result"], plain["result"]) << c.name;
    const std::vector<Json> warnings = diagnosticsOf(document, "unknown-setting");
    // Ends the test before the loop could index past the expected messages.
    ASSERT_EQ(warnings.size(), c.messageParts.size()) << c.name << "\n" << document.dump(2);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_THAT(warnings[i]["message"].get<std::string>(), HasSubstr(c.messageParts[i]))
          << c.name;
      // The setting comes from the command line, so the warning has no file to name.
      EXPECT_EQ(warnings[i]["file"], "") << c.name;
    }
    // The second run reuses the arguments with --strict in front. Removing --json brings the
    // warning to standard error as text. The search always finds the option, because it was added
    // above for every case.
    args.insert(args.begin(), "--strict");
    args.erase(std::find(args.begin(), args.end(), "--json"));
    const ProcessResult strict = runTool(args);
    // With --strict a warning alone makes the exit code 1, where the run above gave 0. Keys that
    // are read still give 0.
    EXPECT_EQ(strict.exitCode, c.messageParts.empty() ? 0 : 1) << c.name << "\n"
                                                               << describe(strict);
    if (!c.messageParts.empty()) {
      EXPECT_THAT(strict.err, HasSubstr("dfwconfig: warning: --set ")) << c.name;
    }
  }
}

// RSM node classes that the NCC file of the same check does not define are
// warned about at the RSM leaf that names them (with the outcome of the NCC
// read, which they are checked against), with the defined one meant.
TEST(DfwConfigSuggestions, CheckFindsRsmNodeClassesTheNccFileDoesNotDefine) {
  TempDir dir;
  // Four places name a node class. "bignode" is defined by the NCC file and __default_nc__ is
  // built in, so only "bigndoe" and "smal" are left to be reported. "bigndoe" is the value of a
  // variable, while "smal" is the name of a group.
  const std::string rsm = configuration(
      "  <RSM><remote>\n"
      "    <families><core><node_class_name>bigndoe</node_class_name>"
      "<services>A</services></core>\n"
      "      <edge><node_class_name>bignode</node_class_name>"
      "<services>B</services></edge></families>\n"
      "    <node_classes><smal><services>C</services></smal>"
      "<__default_nc__><services>D</services></__default_nc__></node_classes>\n"
      "  </remote></RSM>\n");
  const std::string rsmPath = dir.write("conf/RSM.xml", rsm);
  dir.write("conf/NCC.xml",
            configuration("  <node_classes><bignode><max_processes type=\"int\">8</max_processes>"
                          "</bignode><small><description>s</description></small>"
                          "</node_classes>\n"));
  const ProcessResult r = runTool({"--json", "check", dir.file("conf")});
  // Undefined node classes are warnings, so the check as a whole still succeeds.
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  const Json documents = Json::parse(r.out, nullptr, false);
  ASSERT_TRUE(documents.is_array()) << describe(r);
  // The fourth document is the outcome of the NCC read and carries these warnings, though their
  // positions lie in the RSM file. The first document is that of the RSM read.
  const std::vector<Json> found = diagnosticsOf(documents[3], "unknown-node-class");
  ASSERT_EQ(found.size(), 2u) << documents[3].dump(2);
  EXPECT_EQ(found[0]["line"], 4);
  // Column 21 is where the node_class_name element opens, after four blanks, <families> and
  // <core>.
  EXPECT_EQ(found[0]["column"], 21);
  EXPECT_THAT(found[0]["message"].get<std::string>(),
              HasSubstr("node class \"bigndoe\" of family \"core\" is not defined by the NCC file "
                        "of this check (" +
                        dir.file("conf/NCC.xml") +
                        "); did you mean "
                        "\"bignode\"?"));
  EXPECT_EQ(found[1]["line"], 6);
  EXPECT_EQ(found[1]["column"], 19);
  EXPECT_THAT(found[1]["message"].get<std::string>(), HasSubstr("did you mean \"small\"?"));
  std::vector<Edit> edits = editsOf(found[0], rsmPath);
  const std::vector<Edit> more = editsOf(found[1], rsmPath);
  edits.insert(edits.end(), more.begin(), more.end());
  // The value "bigndoe" is written once, while "smal" stands in a start tag and an end tag, which
  // makes three.
  ASSERT_EQ(edits.size(), 3u);
  // The comparison with a plain rsm run shows that the check between the files adds diagnostics
  // and leaves the records alone.
  EXPECT_EQ(documents[0]["records"],
            Json::parse(runTool({"--json", "rsm", rsmPath}).out, nullptr, false)["records"])
      << "the records are the read's";

  dir.write("conf/RSM.xml", applied(rsm, edits));
  const Json fixed =
      Json::parse(runTool({"--json", "check", dir.file("conf")}).out, nullptr, false);
  ASSERT_TRUE(fixed.is_array());
  EXPECT_TRUE(diagnosticsOf(fixed[3], "unknown-node-class").empty()) << fixed[3].dump(2);

  // Without an NCC file in DIR nothing is read to check against.
  dir.write("alone/RSM.xml", rsm);
  // The directory holds the uncorrected RSM file, so its two unknown names are still there. The
  // fourth document exists here too, but it has no warnings because there is no list of defined
  // node classes to compare with.
  const Json alone =
      Json::parse(runTool({"--json", "check", dir.file("alone")}).out, nullptr, false);
  ASSERT_TRUE(alone.is_array());
  EXPECT_TRUE(diagnosticsOf(alone[3], "unknown-node-class").empty()) << alone[3].dump(2);
}

}  // namespace
}  // namespace QSK::Testing
