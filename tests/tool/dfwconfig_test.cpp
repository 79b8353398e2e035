// The tool's own behaviour, end to end: command line, loading, environment,
// output forms and exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_json.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
// Keeps the key order of the document, which the tool writes in field order.
using Json = nlohmann::ordered_json;

// An NCC file with a single class. The tool puts three built-in records ahead of it, so tests that
// load this text count four and find bignode at index 3; a second class here would break those
// counts and the "4 records" lines. The blanks around "Big iron" matter too: JsonOfAGoodNccFile
// expects them trimmed.
constexpr const char* kBigNode =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<configuration>\n"
    "  <node_classes>\n"
    "    <bignode>\n"
    "      <max_processes type=\"int\">8</max_processes>\n"
    "      <description>  Big iron  </description>\n"
    "    </bignode>\n"
    "  </node_classes>\n"
    "</configuration>\n";

// The text before the description is one line of 45 characters (15 + 14 + 3 + 13), so the
// description starts at column 46, and InvalidUtf8IsRefusedAtItsPlace rests on that. The
// description goes in unescaped: a caller can place raw bytes in it, and has to write markup
// characters as entities itself.
std::string nccWithDescription(const std::string& description) {
  return "<configuration><node_classes><x><description>" + description +
         "</description></x></node_classes></configuration>\n";
}

// Runs the tool and parses its standard output as JSON.
Json runJson(const std::vector<std::string>& args, int expectedExit,
             const ProcessOptions& options = {}) {
  const ProcessResult r = runTool(args, options);
  // A wrong status is recorded but does not end the function, so the output is still parsed and
  // the caller's own checks run as well. describe(r) puts both outputs of the tool into the
  // failure message.
  EXPECT_EQ(r.exitCode, expectedExit) << describe(r);
  return parsedOutput(r);
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty
// directory, and the files it wrote go when the object does. Tests can therefore reuse names such
// as NCC.xml without meeting each other's files.
class DfwConfigTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST(DfwConfigHelp, NamesCommandsOptionsEnvironmentAndExitStatuses) {
  const ProcessResult r = runTool({"--help"});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  EXPECT_EQ(r.err, "");
  // Loose substrings: the help may be reworded or reordered as long as these pieces stay. Options
  // that take a value are looked for together with the name of that value, so dropping the
  // placeholder fails as well.
  for (const char* needle : {"rsm",
                             "dsc",
                             "sdc",
                             "ncc",
                             "check",
                             "info",
                             "--json",
                             "--quiet",
                             "--set KEY=VALUE",
                             "--resource DIR",
                             "--component PATH",
                             "--version",
                             "DEBUG_REMOTEBRIDGE",
                             "QSK_REMOTING_MODE",
                             "PREFERRED_ADDR",
                             "RemotingSMConfigFile",
                             "RemotingDSConfigFile",
                             "RemotingSDConfigFile",
                             "RemotingNCConfigFile",
                             "Resource",
                             "Exit status"}) {
    EXPECT_THAT(r.out, HasSubstr(needle));
  }
  // The separator that the platform splits the Resource list at.
  EXPECT_THAT(r.out, HasSubstr(std::string("file names ('") + platformFacts().pathListSeparator +
                               "' between them)"));
}

TEST(DfwConfigVersion, PrintsToolNameComponentVersionAndBuild) {
  const ProcessResult r = runTool({"--version"});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  // The blank after 22.9 is part of the check: a longer number such as 22.95 would not match, and
  // something has to follow the version on the line.
  EXPECT_THAT(r.out, StartsWith("dfwconfig 22.9 "));
  EXPECT_THAT(r.out, HasSubstr("667313"));
  EXPECT_THAT(r.out, HasSubstr("V22-900"));
}

TEST(DfwConfigInfo, AnswersKeysOfTheComponentInformation) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"version numbers, not in the key list",
       {"info", "VersionNumbers"},
       "VersionNumbers: 22,9,22,9\n"},
      {"key list",
       {"info", "?"},
       "?: BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,Name,"
       "MajorVersion,MinorVersion,BuildNumber,BuildLabel,ProductName,ProductLabel\n"},
      {"option after the key", {"info", "BuildNumber", "--quiet"}, ""},
      {"all keys",
       {"info"},
       "BuildDate: 07/16/2019\nBuildTime: 11:19:32\nKernelMajorVersion: 22\n"
       "KernelMinorVersion: 9\nPlatform: win32\nName: QSK.Framework.Remoting.DfwConfigReader\n"
       "MajorVersion: 22\nMinorVersion: 9\nBuildNumber: 667313\nBuildLabel: V22-900\n"
       "ProductName: QSK Kernel\nProductLabel: QSK\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = runTool(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    // The whole output is compared, so the order of the keys, the single blank after the colon and
    // the final line end are fixed here. The row with --quiet expects nothing at all, yet still
    // status 0: the key was found and its answer merely left unprinted.
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

TEST(DfwConfigInfo, UnknownKeyIsAFailureWithAMessage) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"case matters",
       {"info", "name"},
       "dfwconfig: info: unknown key \"name\"; did you mean Name?"},
      {"nothing close",
       {"--json", "info", "Colour"},
       "dfwconfig: info: unknown key \"Colour\" (keys: "},
      {"empty key", {"info", ""}, "dfwconfig: info: unknown key \"\""},
  };
  // An unknown key ends with 1, a failed request, whereas the malformed command lines of
  // DfwConfigUsage end with 2. The empty key belongs here too: it is an argument that was given,
  // not a missing one.
  for (const auto& c : cases) {
    const ProcessResult r = runTool(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << describe(r);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.name;
    // The start of the key list is expected in each row, also where a near match is suggested.
    // With --json the message still goes to standard error and standard output stays empty, so a
    // consumer gets no half document.
    EXPECT_THAT(r.err, HasSubstr("BuildDate,BuildTime,")) << c.name;
  }
}

TEST(DfwConfigInfo, JsonHoldsEveryKeyInListOrder) {
  const Json info = runJson({"--json", "info"}, 0);
  ASSERT_TRUE(info.is_object());
  std::vector<std::string> keys;
  // The ordered JSON type keeps members as they were parsed, so this list shows the order the tool
  // wrote. With plain nlohmann::json the keys would come back sorted and the comparison below
  // would fail.
  for (const auto& [key, value] : info.items()) keys.push_back(key);
  EXPECT_THAT(keys,
              ElementsAre("BuildDate", "BuildTime", "KernelMajorVersion", "KernelMinorVersion",
                          "Platform", "Name", "MajorVersion", "MinorVersion", "BuildNumber",
                          "BuildLabel", "ProductName", "ProductLabel"));
  EXPECT_EQ(info["Name"], "QSK.Framework.Remoting.DfwConfigReader");
}

TEST(DfwConfigUsage, BadCommandLinesExitWithTwo) {
  // The rows cover a missing command, too many arguments, unknown words and malformed options.
  // "=x.xml" has its separator but an empty key, and a final --resource has no word left to take
  // as its value; both count as usage errors, found before anything is printed on standard output.
  static const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"no command", {}},
      {"unknown command", {"frob"}},
      {"two directories", {"check", "a", "b"}},
      {"two keys", {"info", "Name", "Platform"}},
      {"unknown option", {"--bogus", "ncc"}},
      {"set without =", {"--set", "RemotingNCConfigFile", "ncc"}},
      {"set without key", {"ncc", "--set", "=x.xml"}},
      {"resource without directory", {"ncc", "--resource"}},
  };
  for (const auto& c : cases) {
    const ProcessResult r = runTool(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.name << "\n" << describe(r);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err, "") << c.name;
  }
}

TEST(DfwConfigUsage, UnknownWordsGetTheNearestCommandOrOption) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"command misspelt", {"chekc", "examples"}, "unknown command chekc; did you mean check?\n"},
      {"command one letter off", {"--json", "ncd"}, "unknown command ncd; did you mean ncc?\n"},
      {"nothing close", {"frob"}, "unknown command frob\n"},
      {"option before the command",
       {"--jsn", "ncc"},
       "unknown option --jsn; did you mean --json?\n"},
      {"option after the command",
       {"rsm", "--stirct"},
       "unknown option --stirct; did you mean --strict?\n"},
      {"option with a value",
       {"--sett=a=b", "ncc"},
       "unknown option --sett=a=b; did you mean --set?\n"},
      {"option far from all", {"ncc", "--bogus"}, "unknown option --bogus\n"},
      {"extra argument",
       {"check", "a", "b"},
       "unexpected argument b (check takes at most one argument)\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = runTool(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.name << "\n" << describe(r);
    // The message has to open the error output, and the line end inside the expected text matters:
    // "unknown command frob\n" fails if a suggestion follows the word. For --sett=a=b the
    // complaint repeats the argument in full while the suggestion is the bare option name.
    EXPECT_THAT(r.err, StartsWith(c.message)) << c.name;
  }
}

// What the tool says about its arguments quotes them as the table form shows
// texts: no argument can steer the terminal or add a line of its own.
TEST_F(DfwConfigTest, MessagesQuoteArgumentsEscaped) {
  // Holds a real escape byte and a real line feed. Its counterpart `shown` spells both out as
  // visible characters, a backslash followed by x1b and a backslash followed by n, which is what
  // must appear in the message.
  const std::string forged = "x\x1b[2J\nforged: error";
  const std::string shown = "x\\x1b[2J\\nforged: error";
  static const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {"info KEY", {"info", forged}, 1},
      {"check DIR", {"check", forged}, 2},
      {"unknown command", {forged}, 2},
      {"unknown option", {"--" + forged, "ncc"}, 2},
      {"--set without =", {"--set", forged, "ncc"}, 2},
      {"--component", {"--component", forged, "ncc"}, 3},
  };
  // The statuses differ because the argument fails at different stages: 1 for a key that is not
  // known, 2 for a bad command line, 3 for a component that cannot be loaded. The escaping has to
  // hold at each of them.
  for (const auto& c : cases) {
    const ProcessResult r = runTool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << describe(r);
    EXPECT_THAT(r.err, HasSubstr(shown)) << c.name;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.name << "\n" << r.err;
    // Searches for a real line feed before "forged". The escaped form has a backslash and the
    // letter n there instead, so it does not match, and a match means the argument began a line of
    // its own.
    EXPECT_THAT(r.err, Not(HasSubstr("\nforged"))) << c.name;
  }
}

TEST_F(DfwConfigTest, ComponentThatCannotBeLoadedExitsWithThree) {
  // A file that exists and can be read but has no library format, so loading gets past the search
  // for the file and fails on its content. That separates this row's reason from the one for a
  // missing file.
  const std::string textFile =
      dir_.write("text.so", std::string(200, '#') + " this is no shared library\n");
  dir_.makeDir("cwd");
  const PlatformFacts& platform = platformFacts();
  // A genuine library of the build tree: it loads, and the failure comes one step later, when the
  // entry point QSK_Comp_Init is looked up in it.
  const std::string kernel = buildSharedLibrary("QSKKernelUtil_22_9");
  const struct {
    const char* name;
    std::string component;
    std::string shownPath;
    std::string reason;
  } cases[] = {
      {"missing file", dir_.file("absent.so"), dir_.file("absent.so"), platform.missingLibraryText},
      {"relative name, from the working directory", "absent.so",
       asWorkingDirectory(dir_.file("cwd")) + "/absent.so", platform.missingLibraryText},
      {"not a library", textFile, textFile, platform.notALibraryText},
      {"a library without the entry points", kernel, kernel, "QSK_Comp_Init"},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    // Set for each row, though just the relative name depends on it. The message is expected to
    // show that name as an absolute path below this directory, so the directory has to exist
    // before the tool starts.
    options.workingDirectory = dir_.file("cwd");
    const ProcessResult r = runTool({"ncc", "--component", c.component}, options);
    EXPECT_EQ(r.exitCode, 3) << c.name << "\n" << describe(r);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.shownPath)) << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.reason)) << c.name;
  }
}

TEST(DfwConfigRaising, ReaderMissingOrRaisingExitsWithThree) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string diagnostic;
  } cases[] = {
      {"framework exception", {"ncc"}, "dfwconfig: read_ncc raised: read_ncc raised on purpose\n"},
      {"value of no exception type",
       {"dsc", "DSC.xml"},
       "dfwconfig: read_dsc raised: an exception of unknown type\n"},
      {"check stops at the first read that raises",
       {"check", "--json"},
       "dfwconfig: read_rsm raised: read_rsm raised on purpose\n"},
      // --set is in place when the component initialises.
      {"reader service not published",
       {"--set", "RaisingComponentServiceName=QSK.Other", "ncc"},
       "does not serve QSK.Framework.Remoting.DfwConfigReader"},
  };
  for (const auto& c : cases) {
    // The component option goes in front of the row's own words, so each row can begin with its
    // command or with further options such as --set.
    std::vector<std::string> args{"--component", QSK_RAISING_COMPONENT};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = runTool(args);
    EXPECT_EQ(r.exitCode, 3) << c.name << "\n" << describe(r);
    // Holds for "check --json" as well: when the first read raises, no partial JSON array is left
    // on standard output.
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.diagnostic)) << c.name;
  }
}

TEST_F(DfwConfigTest, SetAndResourceReachTheComponent) {
  // The one file that the rows have to end up with. The directories "empty" and "cwd" stay without
  // files, so a relative name found in either of them would be a wrong result, and "empty" also
  // shows that the search goes on after a directory without a match.
  const std::string good = dir_.write("conf/NCC.xml", kBigNode);
  dir_.makeDir("empty");
  dir_.makeDir("cwd");
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> environment;
  } cases[] = {
      {"--set names the file", {"--set", "RemotingNCConfigFile=" + good, "ncc", "--json"}, {}},
      {"--set wins over the process environment",
       {"ncc", "--json", "--set", "RemotingNCConfigFile=" + good},
       {{"RemotingNCConfigFile", dir_.file("absent.xml")}}},
      {"process environment names the file", {"ncc", "--json"}, {{"RemotingNCConfigFile", good}}},
      {"relative name found in a --resource directory",
       {"ncc", "NCC.xml", "--json", "--resource", dir_.file("empty"), "--resource",
        dir_.file("conf")},
       {}},
      {"--resource joins the Resource list",
       {"--resource", dir_.file("conf"), "--json", "ncc", "NCC.xml"},
       {{"Resource", dir_.file("empty")}}},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.workingDirectory = dir_.file("cwd");
    options.environment = c.environment;
    // The working directory is the empty "cwd", which keeps "NCC.xml" from being found there. The
    // two rows with a relative name can succeed through the Resource search alone, and "file" must
    // then report the full path of the match.
    const Json outcome = runJson(c.args, 0, options);
    EXPECT_EQ(outcome["file"], good) << c.name;
    // Three built-in classes and bignode. A count of 3 would mean that the file was not read, even
    // if the path shown were right.
    EXPECT_EQ(outcome["records"].size(), 4u) << c.name;
  }
}

// A file-size limit the configuration manager cannot read refuses the load,
// naming the setting and its value, whether --set or the process environment
// gives it: the default limit never stands in for the operator's unnoticed.
TEST_F(DfwConfigTest, AFileSizeLimitThatIsNoByteCountRefusesTheLoad) {
  // A good file, so the limit is the one thing that can make the load fail.
  const std::string file = dir_.write("NCC.xml", kBigNode);
  // A unit, a trailing blank, a sign, letters, an exponent, and a number of 20 digits that is
  // above the largest 64-bit value, 18446744073709551615. A lenient parser would take "10MB" as 10
  // and "100 " as 100; here the whole text has to be a number.
  for (const std::string value : {"10MB", "100 ", "-1", "abc", "1e3", "99999999999999999999"}) {
    for (const bool bySet : {true, false}) {
      const std::string where = "\"" + value + "\"" + (bySet ? " by --set" : " in the environment");
      std::vector<std::string> args{"--json", "ncc", file};
      ProcessOptions options;
      if (bySet) {
        // Both words go in at the front, giving --set, KEY=VALUE, --json, ncc, file. The other
        // branch leaves the arguments alone and passes the same setting through the child's
        // environment, and both must give the same error text.
        args.insert(args.begin(), {"--set", "QSKConfigMaxFileBytes=" + value});
      } else {
        options.environment["QSKConfigMaxFileBytes"] = value;
      }
      const Json outcome = runJson(args, 1, options);
      EXPECT_EQ(outcome["result"]["text"], "QSKConfigurationErrors(11): cannot load " + file +
                                               ": the setting QSKConfigMaxFileBytes is \"" + value +
                                               "\", not a decimal byte count")
          << where;
      // The parameters repeat, in this order, the three values that the text is built from, so a
      // program can read them without taking the sentence apart.
      EXPECT_EQ(outcome["result"]["params"], Json::array({file, "QSKConfigMaxFileBytes", value}))
          << where;
    }
  }
}

TEST_F(DfwConfigTest, OptionsAfterTheCommandWordActAsBefore) {
  const std::string file = dir_.write("NCC.xml", kBigNode);
  const ProcessResult before = runTool({"--json", "ncc", file});
  const ProcessResult after = runTool({"ncc", file, "--json"});
  EXPECT_EQ(before.exitCode, 0) << describe(before);
  EXPECT_EQ(after.exitCode, 0) << describe(after);
  // Without this check the two outputs could agree by both being tables, and the comparison that
  // follows would prove nothing about --json.
  EXPECT_THAT(before.out, StartsWith("{"));
  EXPECT_EQ(before.out, after.out);
}

TEST_F(DfwConfigTest, JsonOfAGoodNccFile) {
  const std::string file = dir_.write("NCC.xml", kBigNode);
  const Json outcome = runJson({"ncc", file, "--json"}, 0);
  EXPECT_EQ(outcome["operation"], "read_ncc");
  EXPECT_EQ(outcome["file"], file);
  EXPECT_EQ(outcome["result"]["status"], 0);
  EXPECT_EQ(outcome["result"]["params"], Json::array());
  EXPECT_TRUE(outcome["result"]["text"].is_string());
  const Json& records = outcome["records"];
  // Stops the test on a wrong count, since records[3] is read further down. The built-in records
  // come first, so the class from the file is the last of the four.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1]["nodeClass"], "__default_nc__");
  EXPECT_EQ(records[2]["nodeClass"], "__system_nc__");
  const Json& big = records[3];
  std::vector<std::string> keys;
  for (const auto& [key, value] : big.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("nodeClass", "maxProcesses", "numProcesses", "spareCount",
                                "totProcesses", "description"));
  EXPECT_EQ(big["nodeClass"], "bignode");
  // Checks the JSON type apart from the value, so that a number written as text is told from a
  // real one. numProcesses is not in the file and comes out as 0, not as null or a missing member.
  EXPECT_TRUE(big["maxProcesses"].is_number_integer());
  EXPECT_EQ(big["maxProcesses"], 8);
  EXPECT_EQ(big["numProcesses"], 0);
  EXPECT_EQ(big["description"], "Big iron");
}

TEST_F(DfwConfigTest, JsonOfAMissingFileCarriesTheFailure) {
  const std::string missing = dir_.file("absent.xml");
  const Json outcome = runJson({"--json", "ncc", missing}, 1);
  EXPECT_EQ(outcome["result"]["status"], 102);
  EXPECT_EQ(outcome["result"]["params"], Json::array({missing}));
  const std::string text = outcome["result"]["text"];
  EXPECT_THAT(text, StartsWith("DfwConfigReaderErrors(102): "));
  EXPECT_THAT(text, HasSubstr(missing));
  // The built-in node classes come on every path.
  EXPECT_EQ(outcome["records"].size(), 3u);
}

// A file that is not UTF-8 is no XML file; the JSON naming the fault stays
// valid.
TEST_F(DfwConfigTest, InvalidUtf8IsRefusedAtItsPlace) {
  // The column follows from the prefix of nccWithDescription: "caf" takes columns 46 to 48, which
  // puts the byte 0xFF at 49. The byte 0xFE after it is bad too, but the first bad byte is the one
  // named.
  const std::string file = dir_.write("NCC.xml", nccWithDescription("caf\xff\xfe!"));
  const Json outcome = runJson({"--json", "ncc", file}, 1);
  EXPECT_EQ(outcome["result"]["status"], 3);
  EXPECT_THAT(outcome["result"]["text"].get<std::string>(),
              HasSubstr(file + ":1:49: byte 0xFF is not part of a well-formed UTF-8 character"));
  EXPECT_EQ(outcome["records"].size(), 3u);
}

TEST_F(DfwConfigTest, TableAlignsColumnsAndEscapesControlCharacters) {
  // Three classes for three column cases: bignode has a number and no description, x has a
  // description with a tab and no number, and y has a description of blanks.
  const std::string file =
      dir_.write("NCC.xml",
                 "<configuration><node_classes>"
                 "<bignode><max_processes type=\"int\">1024</max_processes></bignode>"
                 "<x><description>tab&#9;inside</description></x>"
                 "<y><description>   </description></y>"
                 "</node_classes></configuration>\n");
  const ProcessResult r = runTool({"ncc", file});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  const std::vector<std::string> out = splitLines(r.out);
  // A summary line, a header line and six records: the built-in ones at indexes 2 to 4, then
  // bignode, x and y at 5 to 7.
  ASSERT_EQ(out.size(), 8u) << r.out;
  EXPECT_EQ(out[0], "read_ncc  " + file + "  6 records  ok");
  const std::string& header = out[1];
  EXPECT_THAT(header, StartsWith("  nodeClass "));
  // The column just past the header word. Numbers are right-aligned to it, so the last digits are
  // found by counting back: four characters for 1024, two for 64.
  const std::size_t limitEnd = header.find("maxProcesses") + std::string("maxProcesses").size();
  const std::size_t descriptionAt = header.find("description");
  ASSERT_NE(descriptionAt, std::string::npos);
  const std::string& big = out[5];
  const std::string& x = out[6];
  const std::string& y = out[7];
  EXPECT_THAT(big, StartsWith("  bignode "));
  // Numbers end under the end of their header, texts start under its start.
  EXPECT_EQ(big.substr(limitEnd - 4, 4), "1024");
  // x gives no max_processes, so this is the default value 64, and it ends in the same column as
  // the longer 1024.
  EXPECT_EQ(x.substr(limitEnd - 2, 2), "64");
  EXPECT_EQ(x.substr(descriptionAt), "tab\\tinside");
  // bignode has no description of its own and shows a default text. The description of y, in
  // contrast, was given and is empty after trimming, so its line ends with the number under
  // totProcesses.
  EXPECT_THAT(big.substr(descriptionAt), StartsWith("This is a "));
  // An empty last cell leaves no blanks at the end of its line.
  EXPECT_EQ(y.size(), header.find("totProcesses") + std::string("totProcesses").size()) << y;
}

TEST_F(DfwConfigTest, QuietLeavesOnlyTheComponentOutput) {
  const std::string file = dir_.write("NCC.xml", kBigNode);
  const ProcessResult silent = runTool({"ncc", file, "-q"});
  EXPECT_EQ(silent.exitCode, 0) << describe(silent);
  EXPECT_EQ(silent.out, "");
  // A failed read under --quiet prints no document even with --json; the exit status still reports
  // the failure.
  const ProcessResult failed = runTool({"--quiet", "--json", "ncc", dir_.file("absent.xml")});
  EXPECT_EQ(failed.exitCode, 1) << describe(failed);
  EXPECT_EQ(failed.out, "");

  ProcessOptions traced;
  traced.environment["DEBUG_REMOTEBRIDGE"] = "nr:Nf:Np";
  // With the trace variable set, the component prints a dump of its own. --quiet drops the tool's
  // summary line and leaves the dump on standard output.
  const ProcessResult dump = runTool({"--quiet", "ncc", file}, traced);
  EXPECT_EQ(dump.exitCode, 0) << describe(dump);
  EXPECT_THAT(dump.out, HasSubstr("======(NCC)"));
  EXPECT_THAT(dump.out, Not(HasSubstr("read_ncc  ")));
}

TEST_F(DfwConfigTest, ComponentOutputComesBeforeTheOutcome) {
  const std::string file = dir_.write("NCC.xml", kBigNode);
  ProcessOptions traced;
  traced.environment["DEBUG_REMOTEBRIDGE"] = "nr:Nf:Np";
  const ProcessResult r = runTool({"ncc", file}, traced);
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  // The last dump marker is compared with the first outcome line. Taking the first marker instead
  // would let a later dump appear after the outcome unnoticed.
  const std::size_t dump = r.out.rfind("======(NCC)");
  const std::size_t outcome = r.out.find("read_ncc  " + file);
  ASSERT_NE(dump, std::string::npos) << r.out;
  ASSERT_NE(outcome, std::string::npos) << r.out;
  EXPECT_LT(dump, outcome);
}

TEST(DfwConfigCheck, ExamplesAllReadCleanly) {
  const std::string examples = examplesDirectory();
  const ProcessResult r = runTool({"check", examples});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  const std::vector<std::string> out = splitLines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  // The order in which check runs its reads. Both the table lines and the JSON documents are
  // matched against these two arrays by index, so the entries have to stay paired.
  const char* const operations[] = {"read_rsm", "read_dsc", "read_sdc", "read_ncc"};
  const char* const files[] = {"RSM.xml", "DSC.xml", "SDC.xml", "NCC.xml"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_THAT(out[i],
                StartsWith(std::string(operations[i]) + "  " + examples + "/" + files[i] + "  "))
        << out[i];
    EXPECT_THAT(out[i], ::testing::EndsWith(" records  ok")) << out[i];
  }

  const Json documents = runJson({"check", "--json", examples}, 0);
  ASSERT_TRUE(documents.is_array());
  ASSERT_EQ(documents.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(documents[i]["operation"], operations[i]);
    EXPECT_EQ(documents[i]["result"]["status"], 0);
    EXPECT_FALSE(documents[i]["records"].empty()) << operations[i];
  }
}

// DIR means DIR: a file that is not there is not looked for elsewhere, even
// where the working directory, the environment or a Resource directory
// would give one.
TEST_F(DfwConfigTest, CheckOfADirectoryReadsOnlyWhatItHolds) {
  // Three decoys surround this directory: its parent is both the working directory and the
  // Resource directory and holds an SDC.xml, and the environment names a good NCC file. A read
  // that strayed from DIR would find one of them and report records.
  const std::string empty = dir_.makeDir("empty");
  dir_.write("SDC.xml", "<configuration><rk_server><root>/a</root></rk_server></configuration>\n");
  const std::string ncc = dir_.write("conf/other.xml", kBigNode);
  ProcessOptions options;
  options.workingDirectory = dir_.path();
  options.environment["RemotingNCConfigFile"] = ncc;
  const ProcessResult r = runTool({"--resource", dir_.path(), "check", empty}, options);
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  const std::vector<std::string> out = splitLines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  const char* const names[] = {"read_rsm  RSM.xml", "read_dsc  DSC.xml", "read_sdc  SDC.xml",
                               "read_ncc  NCC.xml"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = names[i];
    // The first ten characters are the operation and its two blanks, the rest is the file name.
    // "read_rsm  RSM.xml" thus becomes "read_rsm  ", the directory, a slash and "RSM.xml".
    EXPECT_EQ(out[i], name.substr(0, 10) + empty + "/" + name.substr(10) +
                          "  not read: the file is missing");
  }
  EXPECT_THAT(r.err, HasSubstr(empty +
                               "/NCC.xml: warning: not read: this directory holds no "
                               "NCC.xml; at run time read_ncc reads the file that the framework "
                               "environment key RemotingNCConfigFile names (now " +
                               ncc + "), and no file without it [missing-file]"));
  EXPECT_THAT(r.err, HasSubstr("RemotingSDConfigFile names (not set now), and without it SDC.xml "
                               "from the working directory or a Resource directory"));
  // The run above ended with 0 because missing files are warnings. --strict turns the same
  // warnings into status 1, and --quiet does not hide that.
  EXPECT_EQ(runTool({"--strict", "--quiet", "check", empty}, options).exitCode, 1);

  // A read not run has no result in JSON, not a made-up one.
  const Json documents = runJson({"check", "--json", empty}, 0, options);
  ASSERT_EQ(documents.size(), 4u);
  for (const Json& document : documents) {
    EXPECT_EQ(document["result"], nullptr) << document.dump(2);
    EXPECT_EQ(document["source"]["kind"], "missing") << document.dump(2);
    EXPECT_TRUE(document["records"].empty()) << document.dump(2);
  }

  // A DIR given with its trailing separator (as shells complete it) names
  // the same files, with no second separator.
  EXPECT_EQ(runTool({"--resource", dir_.path(), "check", empty + "/"}, options).out, r.out);

  const ProcessResult notThere = runTool({"check", dir_.file("absent")}, options);
  EXPECT_TRUE(isBadUsage(notThere, dir_.file("absent") + " is not a directory"));
}

// Without DIR each read finds its file as the framework would, and its line
// says where that was.
TEST_F(DfwConfigTest, CheckWithoutADirectorySaysWhereEachFileCameFrom) {
  // Two of the reads get their file in different ways: SDC.xml lies in a Resource directory under
  // its default name, and the NCC file is named by the environment. The working directory starts
  // out empty, so neither can come from there.
  const std::string resource = dir_.makeDir("resource");
  dir_.write("resource/SDC.xml",
             "<configuration><rk_server><root>/a</root></rk_server></configuration>\n");
  const std::string ncc = dir_.write("conf/other.xml", kBigNode);
  const std::string work = dir_.makeDir("work");
  ProcessOptions options;
  options.workingDirectory = work;
  options.environment["RemotingNCConfigFile"] = ncc;
  const ProcessResult r = runTool({"--resource", resource, "check"}, options);
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  const std::vector<std::string> out = splitLines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  // Having no file is a normal outcome for read_rsm when its key is not set: no records, "ok" and
  // status 0, unlike a named file that is missing.
  EXPECT_EQ(out[0],
            "read_rsm  (no file)  0 records  ok  (RemotingSMConfigFile not set, and no "
            "default)");
  EXPECT_EQ(out[2], "read_sdc  " + resource +
                        "/SDC.xml  1 records  ok  (the default SDC.xml, in "
                        "Resource directory " +
                        resource + ")");
  EXPECT_EQ(out[3], "read_ncc  " + ncc + "  4 records  ok  (from RemotingNCConfigFile)");

  const Json documents = runJson({"--resource", resource, "check", "--json"}, 0, options);
  ASSERT_EQ(documents.size(), 4u);
  // The whole object is compared, so a kind must not carry members of another: "none" has just its
  // key, while "default" also has the name and the Resource directory it was found in.
  EXPECT_EQ(documents[0]["source"], Json({{"kind", "none"}, {"key", "RemotingSMConfigFile"}}));
  EXPECT_EQ(documents[2]["source"], Json({{"kind", "default"},
                                          {"key", "RemotingSDConfigFile"},
                                          {"name", "SDC.xml"},
                                          {"resourceDirectory", resource}}));
  EXPECT_EQ(documents[3]["source"],
            Json({{"kind", "environment"}, {"key", "RemotingNCConfigFile"}}));

  // The default in the working directory is no Resource directory's.
  dir_.write("work/SDC.xml", "<configuration/>\n");
  // The same command again, now with an SDC.xml in the working directory as well. That one wins
  // over the Resource directory, which shows in the path and in the 0 records of its empty
  // document.
  const std::vector<std::string> here =
      splitLines(runTool({"--resource", resource, "check"}, options).out);
  ASSERT_EQ(here.size(), 4u);
  EXPECT_EQ(here[2], "read_sdc  " + asWorkingDirectory(work) +
                         "/SDC.xml  0 records  ok  (the default SDC.xml)");
}

}  // namespace
}  // namespace QSK::Testing
