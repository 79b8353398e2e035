// The tool's diagnostics end to end: the text form on standard error, the
// "diagnostics" of the JSON documents, --strict and --quiet, the warnings of
// check DIR, several FILEs, standard output kept pure under --json, and the
// JSON Schema of the output checked against real output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_json.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;

// Names a real SDC file for the runs of check on a directory. It does not fill a gap there: check
// DIR reads what DIR holds, so the tests still expect missing-file for SDC.xml. The string is
// built during static initialisation, so examplesDirectory() is called outside of any test.
const std::string kSdcSetting = "RemotingSDConfigFile=" + examplesDirectory() + "/SDC.xml";

// Puts the markup unescaped into RSM/local, on the third line of the file. The caller decides
// whether the result is a clean file or one that draws warnings.
std::string rsmWithServices(const std::string& services) {
  return "<configuration>\n  <RSM>\n    <local>" + services +
         "</local>\n  </RSM>\n</configuration>\n";
}

// Keeps order and repeats, so a comparison with its result checks how many diagnostics there are
// and in which order they come. The document must have a "diagnostics" member, because reading a
// const document cannot add one.
std::vector<std::string> codesOf(const Json& document) {
  std::vector<std::string> codes;
  for (const Json& diagnostic : document["diagnostics"]) codes.push_back(diagnostic["code"]);
  return codes;
}

TEST(DfwConfigDiagnostics, ExamplesGiveNoneEvenUnderStrict) {
  const std::string examples = examplesDirectory();
  const ProcessResult text = runTool({"--strict", "check", examples});
  EXPECT_EQ(text.exitCode, 0) << describe(text);
  EXPECT_EQ(text.err, "");
  const ProcessResult json = runTool({"--strict", "--json", "check", examples});
  ASSERT_EQ(json.exitCode, 0) << describe(json);
  for (const Json& document : parsedOutput(json)) {
    // An empty array, not a missing member: consumers can loop over "diagnostics" without asking
    // whether it is there.
    EXPECT_EQ(document["diagnostics"], Json::array()) << document["operation"];
  }
}

TEST(DfwConfigDiagnostics, AFailedReadIsAnErrorInTextAndJson) {
  TempDir dir;
  const std::string missing = dir.file("absent.xml");
  const ProcessResult text = runTool({"ncc", missing});
  EXPECT_EQ(text.exitCode, 1) << describe(text);
  // The form is place, severity, message, then the code in brackets at the end of the line. The
  // outcome line for the same read still goes to standard output, so the two streams can be
  // separated.
  EXPECT_THAT(text.err, StartsWith(missing + ": error: "));
  EXPECT_THAT(text.err, HasSubstr(" [DfwConfigReaderErrors.102]\n"));
  EXPECT_THAT(text.out, StartsWith("read_ncc  "));

  const ProcessResult json = runTool({"ncc", "--json", missing});
  EXPECT_EQ(json.exitCode, 1) << describe(json);
  // The diagnostics are in the document, not on standard error.
  EXPECT_EQ(json.err, "");
  const Json document = parsedOutput(json);
  // The size is asserted because the next line takes element 0 of a const array, where an index
  // out of range is not caught.
  ASSERT_EQ(document["diagnostics"].size(), 1u) << json.out;
  const Json& diagnostic = document["diagnostics"][0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : diagnostic.items()) keys.push_back(key);
  // Fixes the set of members as well as their order. "line", "column" and "entry" are present even
  // for a file that could not be opened and so has no place inside it.
  EXPECT_THAT(keys, ::testing::ElementsAre("severity", "code", "message", "file", "line", "column",
                                           "entry"));
  EXPECT_EQ(diagnostic["severity"], "error");
  EXPECT_EQ(diagnostic["code"], "DfwConfigReaderErrors.102");
  EXPECT_THAT(diagnostic["message"].get<std::string>(), HasSubstr(missing));
  EXPECT_EQ(diagnostic["file"], missing);

  // --quiet silences the outcome, never a diagnostic.
  const ProcessResult quiet = runTool({"--quiet", "--json", "ncc", missing});
  EXPECT_EQ(quiet.exitCode, 1) << describe(quiet);
  // No document is printed here, so there is no place in JSON for the error. It falls back to the
  // text form on standard error, which the run without --quiet left empty.
  EXPECT_EQ(quiet.out, "");
  EXPECT_THAT(quiet.err, StartsWith(missing + ": error: "));
}

TEST(DfwConfigDiagnostics, CheckWarnsAboutTheFilesOfItsDirectory) {
  // Each file holds the example of the kind its name says, whatever its case.
  const auto exampleFor = [](std::string name) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string kind = name.substr(0, 3);
    // Names that begin with none of the three kinds get the RSM example. So "notes.txt" and
    // "RSM.xml.bak" hold valid configurations, and that they are ignored can come from their names
    // alone.
    return readFile(examplesDirectory() + "/" +
                    (kind == "DSC" || kind == "SDC" || kind == "NCC" ? kind : "RSM") + ".xml");
  };
  static const struct {
    const char* name;
    std::vector<std::string> files;
    // Per read (rsm, dsc, sdc, ncc), the codes and files of its diagnostics.
    std::vector<std::vector<std::string>> codes;
    // Runs parallel to `codes`, entry for entry. The paths are written without the directory, so
    // "" stands for the directory itself, which is where no-config-files is reported.
    std::vector<std::vector<std::string>> diagnosedFiles;
    // Marks rows that need two names differing in case to be two files. In the row with NCC.xml
    // and ncc.xml, the second write would otherwise overwrite the first.
    bool caseMatters = false;
  } cases[] = {
      {"empty directory",
       {},
       {{"no-config-files", "missing-file"}, {"missing-file"}, {"missing-file"}, {"missing-file"}},
       {{"", "/RSM.xml"}, {"/DSC.xml"}, {"/SDC.xml"}, {"/NCC.xml"}}},
      {"names differing in case only",
       {"rsm.xml", "Ncc.XML"},
       {{"no-config-files", "missing-file", "file-name-case"},
        {"missing-file"},
        {"missing-file"},
        {"missing-file", "file-name-case"}},
       {{"", "/RSM.xml", "/rsm.xml"}, {"/DSC.xml"}, {"/SDC.xml"}, {"/NCC.xml", "/Ncc.XML"}},
       true},
      {"one file right, one in the wrong case",
       {"RSM.xml", "dsc.xml"},
       {{}, {"missing-file", "file-name-case"}, {"missing-file"}, {"missing-file"}},
       {{}, {"/DSC.xml", "/dsc.xml"}, {"/SDC.xml"}, {"/NCC.xml"}},
       true},
      {"right name and a second spelling",
       {"NCC.xml", "ncc.xml"},
       {{"missing-file"}, {"missing-file"}, {"missing-file"}, {"file-name-case"}},
       {{"/RSM.xml"}, {"/DSC.xml"}, {"/SDC.xml"}, {"/ncc.xml"}},
       true},
      {"other files are no concern",
       {"RSM.xml.bak", "notes.txt"},
       {{"no-config-files", "missing-file"}, {"missing-file"}, {"missing-file"}, {"missing-file"}},
       {{"", "/RSM.xml"}, {"/DSC.xml"}, {"/SDC.xml"}, {"/NCC.xml"}}},
  };
  for (const auto& c : cases) {
    // Where names differ in case only they name the same file (Windows),
    // and the reads find them.
    if (c.caseMatters && !platformFacts().caseSensitiveFileNames) continue;
    // A new directory for each row, so files of an earlier row cannot change which warnings are
    // given.
    TempDir dir;
    for (const std::string& file : c.files) dir.write(file, exampleFor(file));
    const ProcessResult r = runTool({"--set", kSdcSetting, "--json", "check", dir.path()});
    // Warnings alone do not fail a check; the run with --strict further down covers the other
    // side.
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    const Json documents = parsedOutput(r);
    ASSERT_EQ(documents.size(), 4u) << c.name;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(codesOf(documents[i]), c.codes[i]) << c.name << ", read " << i;
      std::vector<std::string> files;
      for (const Json& diagnostic : documents[i]["diagnostics"]) {
        EXPECT_EQ(diagnostic["severity"], "warning") << c.name;
        // These warnings concern whole files or the directory, so there is no line to give, and
        // the member is null instead of 0 or absent.
        EXPECT_EQ(diagnostic["line"], nullptr) << c.name;
        // Cuts off the directory's path and leaves what the table holds: the path of RSM.xml in
        // the directory becomes "/RSM.xml", and the directory itself becomes an empty string.
        files.push_back(diagnostic["file"].get<std::string>().substr(dir.path().size()));
      }
      EXPECT_EQ(files, c.diagnosedFiles[i]) << c.name << ", read " << i;
    }
    // The expected status is taken from the diagnostics of the JSON run, so the text run under
    // --strict has to agree with it. Each row has a warning in the rsm, dsc or ncc document, which
    // makes 1 the expected status throughout.
    const bool warned = !codesOf(documents[0]).empty() || !codesOf(documents[1]).empty() ||
                        !codesOf(documents[3]).empty();
    const ProcessResult strict = runTool({"--set", kSdcSetting, "--strict", "check", dir.path()});
    EXPECT_EQ(strict.exitCode, warned ? 1 : 0) << c.name << "\n" << describe(strict);
  }
}

TEST(DfwConfigDiagnostics, TextFormOfACheckWarning) {
  TempDir dir;
  // Where names that differ in case only name the same file (Windows),
  // sdc.xml would be read: there the directory stays empty.
  const bool caseMatters = platformFacts().caseSensitiveFileNames;
  if (caseMatters) dir.write("sdc.xml", "<configuration/>\n");
  const ProcessResult r = runTool({"--set", kSdcSetting, "check", dir.path()});
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  // The warning about the directory comes first, then those of the single reads in the order of
  // the reads. Matching from the start fixes this order and rules out any line before them.
  EXPECT_THAT(r.err, StartsWith(dir.path() +
                                ": warning: none of RSM.xml, DSC.xml, SDC.xml and NCC.xml is in "
                                "this directory; nothing was read [no-config-files]\n" +
                                dir.file("RSM.xml") +
                                ": warning: not read: this directory holds "
                                "no RSM.xml; at run time read_rsm reads the file that the "
                                "framework environment key RemotingSMConfigFile names (not set "
                                "now), and no file without it [missing-file]\n"));
  if (caseMatters) {
    EXPECT_THAT(r.err, HasSubstr(dir.file("sdc.xml") +
                                 ": warning: not read: read_sdc looks for SDC.xml, and names "
                                 "differ in case [file-name-case]\n"));
  }
  EXPECT_THAT(r.out,
              StartsWith("read_rsm  " + dir.file("RSM.xml") + "  not read: the file is missing\n"));
  // The directory counts as one of the files. One warning for it and four for the missing files
  // make 5, and the misspelt sdc.xml adds a sixth where case matters.
  EXPECT_THAT(r.err, ::testing::EndsWith(caseMatters ? "dfwconfig: 6 warnings in 6 files\n"
                                                     : "dfwconfig: 5 warnings in 5 files\n"));
}

TEST(DfwConfigDiagnostics, ColourOnlyOnATerminalWithoutNoColor) {
  if (!platformFacts().terminalsByScript) {
    GTEST_SKIP() << "script(1) gives Linux programs a terminal, not a Windows program a console";
  }
  TempDir dir;
  // script takes the command as one string for a shell. The setting and the paths go in without
  // quotes, so they have to be free of blanks and shell characters.
  const std::string command = toolPath() + " --set " + kSdcSetting + " check " + dir.path();
  ProcessOptions plain;
  plain.environment["NO_COLOR"] = std::nullopt;
  ProcessOptions noColor;
  // An empty value is given here, and no colour is expected from it: it is the presence of
  // NO_COLOR that counts, not its content.
  noColor.environment["NO_COLOR"] = "";
  // script(1) gives the tool a terminal; its output is what the terminal got.
  const ProcessResult terminal =
      runGuarded({"/usr/bin/script", "-qec", command, "/dev/null"}, plain);
  ASSERT_EQ(terminal.exitCode, 0) << describe(terminal);
  // Looked for in the standard output of script, although the tool writes warnings to standard
  // error: both streams end at the same terminal, and script copies what arrives there. The -e
  // flag hands on the tool's exit status, which the assertion above needs.
  EXPECT_THAT(terminal.out, HasSubstr("\x1b[1;35mwarning:\x1b[0m none of RSM.xml"));
  const ProcessResult declined =
      runGuarded({"/usr/bin/script", "-qec", command, "/dev/null"}, noColor);
  ASSERT_EQ(declined.exitCode, 0) << describe(declined);
  EXPECT_THAT(declined.out, HasSubstr(": warning: none of RSM.xml"));
  EXPECT_THAT(declined.out, Not(HasSubstr("\x1b[")));
  // The same environment as in the first run, but standard error is captured through a pipe. Since
  // NO_COLOR plays no part here, the missing colour can come just from the lack of a terminal.
  const ProcessResult piped = runTool({"--set", kSdcSetting, "check", dir.path()}, plain);
  EXPECT_THAT(piped.err, HasSubstr(": warning: none of RSM.xml"));
  EXPECT_THAT(piped.err, Not(HasSubstr("\x1b[")));

  // --color=never wins over the terminal.
  const ProcessResult never =
      runGuarded({"/usr/bin/script", "-qec", command + " --color=never", "/dev/null"}, plain);
  ASSERT_EQ(never.exitCode, 0) << describe(never);
  EXPECT_THAT(never.out, Not(HasSubstr("\x1b[")));
}

// For logs that render colours: --color=always wins over a pipe and NO_COLOR.
TEST(DfwConfigDiagnostics, ColourAlwaysWhereAsked) {
  TempDir dir;
  ProcessOptions noColor;
  noColor.environment["NO_COLOR"] = "";
  // The value is given as a separate word here and after "=" in the run below, so both spellings
  // of the option are exercised.
  const ProcessResult always =
      runTool({"--set", kSdcSetting, "--color", "always", "check", dir.path()}, noColor);
  EXPECT_EQ(always.exitCode, 0) << describe(always);
  EXPECT_THAT(always.err, HasSubstr("\x1b[1;35mwarning:\x1b[0m none of RSM.xml"));
  // An unknown value is a usage error that repeats the value; it does not fall back to a default.
  const ProcessResult bad = runTool({"--color=sometimes", "check", dir.path()});
  EXPECT_EQ(bad.exitCode, 2) << describe(bad);
  EXPECT_THAT(bad.err, HasSubstr("sometimes"));
}

// An RSM file of `count` entries whose names the reader does not use, and
// `empty` empty service names: that many warnings of each code.
std::string rsmWithWarnings(int count, int empty = 0) {
  std::string services;
  for (int i = 0; i < count; ++i) {
    // The number makes each element name different, so the warnings are for distinct entries. Each
    // entry ends its line, which puts the diagnostics on separate lines. rsmWithWarnings(2, 1)
    // gives servcies0, servcies1 and one blank service name: three warnings.
    services += "<servcies" + std::to_string(i) + ">A</servcies" + std::to_string(i) + ">\n";
  }
  for (int i = 0; i < empty; ++i) services += "<services> </services>\n";
  return rsmWithServices(services);
}

// Counts matches that do not overlap, since the search goes on behind the last one. The needle
// must not be empty: it would be found again at the same position and the loop would not end.
std::size_t countOf(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Leaves out one final line end and returns what follows the line end before it. For "a\nbc\n" the
// end is 4, the search from 3 finds position 1, and two characters from position 2 give "bc".
// Without an earlier line end, start is npos and start + 1 wraps to 0, so the length becomes the
// whole of `end`.
std::string lastLine(const std::string& text) {
  const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

TEST(DfwConfigDiagnostics, TextFormEndsWithTheCountsAndKeepsToTheLimit) {
  TempDir dir;
  // Sixty is chosen against the default limit of 50 that the table expects: 50 lines are shown and
  // 10 are reported as hidden.
  const std::string sixty = dir.write("sixty.xml", rsmWithWarnings(60));
  const std::string three = dir.write("three.xml", rsmWithWarnings(2, 1));
  const std::string one = dir.write("one.xml", rsmWithWarnings(1));
  const std::string missing = dir.file("absent.xml");
  static const struct {
    const char* name;
    std::vector<std::string> args;
    // Diagnostics printed one by one. The count line covers the hidden ones as well, so its
    // numbers can be larger: with a limit of 4, the files give 3 + 1 warnings, the error of the
    // missing file is left out, and the last line still says 1 error and 4 warnings.
    std::size_t shown;
    std::string hiddenLine;  // empty: none
    std::string countLine;
  } cases[] = {
      {"one warning", {one}, 1, "", "dfwconfig: 1 warning in 1 file"},
      {"one error", {missing}, 1, "", "dfwconfig: 1 error in 1 file"},
      {"errors and warnings of several files",
       {three, missing, one},
       5,
       "",
       "dfwconfig: 1 error and 4 warnings in 3 files"},
      {"over the default limit",
       {sixty},
       50,
       "dfwconfig: 10 more diagnostics are not shown; --max-diagnostics 0 shows all",
       "dfwconfig: 60 warnings in 1 file"},
      {"no limit", {"--max-diagnostics", "0", sixty}, 60, "", "dfwconfig: 60 warnings in 1 file"},
      {"the limit spans the files",
       {"--max-diagnostics", "4", three, one, missing},
       4,
       "dfwconfig: 1 more diagnostic is not shown; --max-diagnostics 0 shows all",
       "dfwconfig: 1 error and 4 warnings in 3 files"},
      {"under --quiet",
       {"-q", "--max-diagnostics=1", three},
       1,
       "dfwconfig: 2 more diagnostics are not shown; --max-diagnostics 0 shows all",
       "dfwconfig: 3 warnings in 1 file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"rsm"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = runTool(args);
    // Rows with a missing file end with 1 and the others with 0. The status is not the subject
    // here, but a usage error or a crash must not pass.
    EXPECT_THAT(r.exitCode, ::testing::AnyOf(0, 1)) << c.name << "\n" << describe(r);
    // The blank and colon around the severity keep the count line from being counted, as it has
    // "warnings" without them.
    EXPECT_EQ(countOf(r.err, ": warning: ") + countOf(r.err, ": error: "), c.shown) << c.name;
    EXPECT_EQ(lastLine(r.err), c.countLine) << c.name << "\n" << r.err;
    // The needle stops before the plural s, so it matches both "1 more diagnostic is" and "10 more
    // diagnostics are".
    EXPECT_EQ(countOf(r.err, "more diagnostic"), c.hiddenLine.empty() ? 0u : 1u) << c.name;
    if (!c.hiddenLine.empty()) {
      EXPECT_THAT(r.err, HasSubstr("\n" + c.hiddenLine + "\n")) << c.name;
    }
  }
}

TEST(DfwConfigDiagnostics, DocumentsHoldEveryDiagnosticUnlessALimitIsGiven) {
  TempDir dir;
  const std::string sixty = dir.write("sixty.xml", rsmWithWarnings(60));
  const std::string three = dir.write("three.xml", rsmWithWarnings(2, 1));
  static const struct {
    const char* name;
    std::vector<std::string> args;
    // Kept and omitted add up to the file's total, 60 and 3. The limit is used up across the
    // documents in order: with 61 the first keeps 60 and the second gets the remaining 1 and omits
    // 2; with 5 the first takes all of it and the second keeps none.
    std::vector<std::size_t> kept;     // per document
    std::vector<std::size_t> omitted;  // per document
  } cases[] = {
      {"no limit given", {sixty, three}, {60, 3}, {0, 0}},
      {"a limit within the first", {"--max-diagnostics", "5", sixty, three}, {5, 0}, {55, 3}},
      {"a limit into the second", {"--max-diagnostics", "61", sixty, three}, {60, 1}, {0, 2}},
      {"0 is no limit", {"--max-diagnostics", "0", sixty, three}, {60, 3}, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--json", "rsm"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = runTool(args);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    // Left-out diagnostics are reported in the summary of their document, so standard error has no
    // note about them, unlike in the text form.
    EXPECT_EQ(r.err, "") << c.name;
    const Json documents = parsedOutput(r);
    ASSERT_EQ(documents.size(), 2u) << c.name;
    for (std::size_t i = 0; i < 2; ++i) {
      const Json& summary = documents[i]["summary"];
      EXPECT_EQ(documents[i]["diagnostics"].size(), c.kept[i]) << c.name << ", document " << i;
      EXPECT_EQ(summary["omitted"], c.omitted[i]) << c.name << ", document " << i;
      // The totals are those before the limit was applied. A consumer can therefore tell a clean
      // file from one whose warnings were cut to nothing.
      EXPECT_EQ(summary["warnings"], i == 0 ? 60 : 3) << c.name;
      EXPECT_EQ(summary["errors"], 0) << c.name;
    }
  }
}

TEST(DfwConfigDiagnostics, WarningsSwitchedOffByCode) {
  TempDir dir;
  const std::string file = dir.write("RSM.xml", rsmWithWarnings(2, 1));
  static const struct {
    const char* name;
    std::vector<std::string> options;
    // The codes that remain, in file order: the two unknown names come before the empty service
    // name. Switches act from left to right, so the last one for a code decides, as the two rows
    // that combine --enable and --disable show.
    std::vector<std::string> codes;
  } cases[] = {
      {"none off", {}, {"unknown-name", "unknown-name", "empty-service-name"}},
      {"one code off", {"--disable", "unknown-name"}, {"empty-service-name"}},
      {"two codes in one", {"--disable=unknown-name,empty-service-name"}, {}},
      {"repeated, after the command word",
       {"--disable", "empty-service-name", "--disable", "unknown-name"},
       {}},
      {"on again",
       {"--disable", "unknown-name,empty-service-name", "--enable", "unknown-name"},
       {"unknown-name", "unknown-name"}},
      {"off again after on",
       {"--enable", "unknown-name", "--disable", "unknown-name"},
       {"empty-service-name"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--json", "rsm", file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult r = runTool(args);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    const Json document = parsedOutput(r);
    EXPECT_EQ(codesOf(document), c.codes) << c.name;
    // Disabled warnings are missing from the totals too. This differs from a limit, which leaves
    // the totals alone and counts what it dropped as omitted.
    EXPECT_EQ(document["summary"]["warnings"], c.codes.size()) << c.name;
    // A warning switched off is no failure under --strict either.
    args.push_back("--strict");
    // The same arguments with --strict added: status 1 if a warning is left, 0 if they were all
    // switched off.
    EXPECT_EQ(runTool(args).exitCode, c.codes.empty() ? 0 : 1) << c.name;
  }
}

TEST(DfwConfigDiagnostics, SwitchingAnUnknownCodeOrAnErrorIsBadUsage) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"misspelt",
       {"--disable", "unknwn-name"},
       "unknown code unknwn-name; did you mean unknown-name?"},
      {"nothing close", {"--enable", "frobnicate"}, "unknown code frobnicate\n"},
      {"one bad among good",
       {"--disable", "bad-port,duplcate-value"},
       "unknown code duplcate-value; did you mean duplicate-value?"},
      {"an error",
       {"--disable", "DfwConfigReaderErrors.102"},
       "DfwConfigReaderErrors.102 is an error, and errors cannot be disabled"},
  };
  for (const auto& c : cases) {
    // A readable example file and a valid command, so the switch is the one thing wrong with the
    // command line.
    std::vector<std::string> args{"ncc", examplesDirectory() + "/NCC.xml"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = runTool(args);
    // In the row with a list, the good code in front does not save the bad one behind it: the
    // whole command line is refused, and the message names the bad code alone.
    EXPECT_TRUE(isBadUsage(r, c.message)) << c.name;
  }
}

TEST(DfwConfigOutput, JsonKeepsStandardOutputForTheDocument) {
  const std::string examples = examplesDirectory();
  static const struct {
    const char* name;
    // Value of DEBUG_REMOTEBRIDGE for the run. Each row pairs it with a piece of the output it
    // must cause, so that the check of standard error proves the trace was really on.
    const char* trace;
    std::vector<std::string> args;
    const char* componentOutput;
  } cases[] = {
      {"rsm trace", "rr", {"--json", "rsm", examples + "/RSM.xml"}, "group[_root_]"},
      {"ncc dump", "nr:Nf:Np", {"ncc", "--json", examples + "/NCC.xml"}, "======(NCC)"},
      {"check", "rr:nr", {"--json", "check", examples}, "======(NCC)"},
  };
  for (const auto& c : cases) {
    // With standard error closed the component's output has nowhere to go,
    // and still never reaches standard output.
    for (const bool errorClosed : {false, true}) {
      ProcessOptions options;
      options.environment["DEBUG_REMOTEBRIDGE"] = c.trace;
      options.errorClosed = errorClosed;
      const ProcessResult r = runTool(c.args, options);
      const std::string name = std::string(c.name) + (errorClosed ? ", standard error closed" : "");
      EXPECT_EQ(r.exitCode, 0) << name << "\n" << describe(r);
      // Parsing without exceptions yields a discarded value for text that is not JSON, which lets
      // the loop report the row and go on. Stray trace text before or after the document would
      // make the parse fail.
      EXPECT_FALSE(Json::parse(r.out, nullptr, false).is_discarded()) << name << "\n" << r.out;
      // With standard error closed there is nothing to look for in r.err, so that run checks
      // standard output and the status alone.
      if (!errorClosed) {
        EXPECT_THAT(r.err, HasSubstr(c.componentOutput)) << name;
      }
      EXPECT_THAT(r.out, Not(HasSubstr(c.componentOutput))) << name;
    }
  }
}

TEST(DfwConfigOutput, SeveralFilesAreReadInOrderEachOnANewReader) {
  TempDir dir;
  const std::string first = dir.write("first.xml", rsmWithServices("<services>svcOne</services>"));
  const std::string second =
      dir.write("second.xml", rsmWithServices("<services>svcTwo</services>"));
  const std::string missing = dir.file("absent.xml");

  // The missing file stands in the middle, so the line for the second good file shows that reading
  // goes on after a failure. One failed read is enough for status 1.
  const ProcessResult table = runTool({"rsm", first, missing, second});
  EXPECT_EQ(table.exitCode, 1) << describe(table);
  const std::size_t firstAt = table.out.find("read_rsm  " + first + "  ");
  const std::size_t missingAt = table.out.find("read_rsm  " + missing + "  ");
  const std::size_t secondAt = table.out.find("read_rsm  " + second + "  ");
  ASSERT_NE(firstAt, std::string::npos) << table.out;
  EXPECT_LT(firstAt, missingAt) << table.out;
  EXPECT_LT(missingAt, secondAt) << table.out;
  // Needed next to the comparisons above: npos is the largest value, so a missing line for the
  // second file would pass as being last. A missing line in the middle is caught, since npos is
  // less than nothing.
  EXPECT_NE(secondAt, std::string::npos) << table.out;

  const ProcessResult json = runTool({"--json", "rsm", first, second});
  ASSERT_EQ(json.exitCode, 0) << describe(json);
  const Json documents = parsedOutput(json);
  ASSERT_TRUE(documents.is_array()) << json.out;
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["file"], first);
  EXPECT_EQ(documents[1]["file"], second);
  // The second read knows nothing of the first: as if it were alone.
  const ProcessResult alone = runTool({"--json", "rsm", second});
  ASSERT_EQ(alone.exitCode, 0) << describe(alone);
  const Json single = parsedOutput(alone);
  // One file gives a bare object, while two files gave an array. Consumers have to handle both
  // forms.
  EXPECT_TRUE(single.is_object());
  // Had services of the first file stayed in the reader, the second document would hold more
  // records than the run that read its file alone.
  EXPECT_EQ(documents[1]["records"], single["records"]);
}

// Validates `documents` (JSON texts) against the schema at `schema` with
// Python's jsonschema, in the draft the schema names. Exit status 0: all
// valid; 2: a document breaks the schema (the complaints on standard
// output); anything else: the validation itself failed.
ProcessResult validate(const std::string& schema, const std::vector<std::string>& documents) {
  // Status 2 is kept for documents that break the schema because Python itself ends with 1 on an
  // uncaught exception, for instance a missing module or a bad schema. The script goes through all
  // documents and prints each complaint before it exits, so one failure message shows them
  // together.
  static const char* const kValidator =
      "import json, sys\n"
      "from jsonschema import validators\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "Validator = validators.validator_for(schema)\n"
      "Validator.check_schema(schema)\n"
      "validator = Validator(schema)\n"
      "failed = 0\n"
      "for path in sys.argv[2:]:\n"
      "    for error in validator.iter_errors(json.load(open(path))):\n"
      "        failed = 2\n"
      "        print(path, list(error.absolute_path), error.message)\n"
      "sys.exit(failed)\n";
  // Lives until the function returns. runProcess waits for the child, so the files are still there
  // while Python reads them.
  TempDir dir;
  std::vector<std::string> argv{"/usr/bin/python3", "-c", kValidator, schema};
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // The index keeps the file names apart, and the complaints name the file, so the position of
    // the faulty document can be read from the message.
    argv.push_back(dir.write("document" + std::to_string(i) + ".json", documents[i]));
  }
  return runProcess(argv);
}

// The installed-layout schema of this build tree.
ProcessResult validate(const std::vector<std::string>& documents) {
  // Reached from bin/ by way of its parent, the same relative path as in an installed tree.
  return validate(buildBinDirectory() + "/../share/qsk/schema/dfwconfig-output.schema.json",
                  documents);
}

TEST(DfwConfigOutputSchema, RealOutputValidates) {
  const std::string examples = examplesDirectory();
  TempDir dir;
  // The lower-case name gives the check of this directory something to warn about where case
  // matters, next to the files that are missing. The schema thus also meets documents whose result
  // is null.
  dir.write("dsc.xml", "<configuration/>\n");
  const std::vector<std::vector<std::string>> commands{
      {"--json", "rsm", examples + "/RSM.xml"},
      {"--json", "dsc", examples + "/DSC.xml"},
      {"--json", "sdc", examples + "/SDC.xml"},
      {"--json", "ncc", examples + "/NCC.xml", dir.file("absent.xml")},
      {"--json", "check", examples},
      {"--json", "check", dir.path()},
      {"--json", "info"},
      {"--json", "info", "Name"},
  };
  std::vector<std::string> documents;
  for (const std::vector<std::string>& args : commands) {
    const ProcessResult r = runTool(args);
    // The command with the absent file ends with 1, and its output has to be valid all the same.
    // Status 2 or 3 would mean that there is no document to validate.
    EXPECT_THAT(r.exitCode, ::testing::AnyOf(0, 1)) << describe(r);
    documents.push_back(r.out);
  }
  // One validator run for all outputs. Objects and arrays are mixed among them, so the schema has
  // to accept both forms.
  const ProcessResult valid = validate(documents);
  EXPECT_EQ(valid.exitCode, 0) << describe(valid);
}

TEST(DfwConfigOutputSchema, RefusesDocumentsThatBreakTheContract) {
  const ProcessResult r = runTool({"--json", "ncc", examplesDirectory() + "/NCC.xml"});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  const Json good = parsedOutput(r);
  static const struct {
    const char* name;
    const char* pointer;
    // Null serves as the mark for removal, so a row cannot ask for a member to be set to null.
    Json value;  // null: remove the member
  } cases[] = {
      {"diagnostics missing", "/diagnostics", nullptr},
      {"summary missing", "/summary", nullptr},
      {"a count below zero", "/summary/omitted", -1},
      {"tool without version", "/tool/version", nullptr},
      {"record key missing", "/records/0/description", nullptr},
      {"number as text", "/records/0/maxProcesses", "8"},
      {"unknown operation", "/operation", "read_xyz"},
      {"unknown severity", "/diagnostics",
       Json::array({{{"severity", "note"},
                     {"code", "x"},
                     {"message", "m"},
                     {"file", ""},
                     {"line", nullptr},
                     {"column", nullptr},
                     {"entry", nullptr}}})},
      {"line zero", "/diagnostics",
       Json::array({{{"severity", "warning"},
                     {"code", "x"},
                     {"message", "m"},
                     {"file", ""},
                     {"line", 0},
                     {"column", nullptr},
                     {"entry", nullptr}}})},
  };
  for (const auto& c : cases) {
    // A new copy for each row, so that a document differs from the valid one in a single place and
    // a refusal can be traced to it.
    Json bad = good;
    const Json::json_pointer pointer(c.pointer);
    if (c.value.is_null()) {
      // A member is erased through the object that holds it: for "/records/0/description" the
      // parent pointer selects "/records/0" and back() gives "description".
      bad[pointer.parent_pointer()].erase(pointer.back());
    } else {
      bad[pointer] = c.value;
    }
    const ProcessResult refused = validate({bad.dump()});
    // Exactly 2, not just a failure: any other status would mean that the validator did not get as
    // far as judging the document.
    EXPECT_EQ(refused.exitCode, 2) << c.name << "\n" << describe(refused);
  }
}

TEST(DfwConfigSarif, RealLogsValidateAgainstTheSarifSchema) {
  const std::string examples = examplesDirectory();
  TempDir dir;
  const std::string warned = dir.write("RSM.xml", rsmWithWarnings(2, 1));
  // The commands give logs with warnings and an error, a log without results, one cut by the
  // limit, and one of a directory where three files are missing. Both spellings of --format occur.
  const std::vector<std::vector<std::string>> commands{
      {"--format=sarif", "rsm", warned, dir.file("absent.xml")},
      {"--format", "sarif", "check", examples},
      {"--format=sarif", "--max-diagnostics", "1", "rsm", warned},
      {"--format=sarif", "--set", "RemotingSDConfigFile=" + dir.file("none.xml"), "check",
       dir.path()},
  };
  std::vector<std::string> logs;
  for (const std::vector<std::string>& args : commands) {
    const ProcessResult r = runTool(args);
    EXPECT_THAT(r.exitCode, ::testing::AnyOf(0, 1)) << describe(r);
    logs.push_back(r.out);
  }
  const ProcessResult valid = validate(QSK_SARIF_SCHEMA, logs);
  EXPECT_EQ(valid.exitCode, 0) << describe(valid);

  // The validator refuses what breaks the schema.
  Json broken = Json::parse(logs.front());
  // The first log comes from a file with three warnings, so results[0] exists. "fatal" is not
  // among the levels SARIF defines, and nothing else is changed.
  broken["runs"][0]["results"][0]["level"] = "fatal";
  EXPECT_EQ(validate(QSK_SARIF_SCHEMA, {broken.dump()}).exitCode, 2);
}

TEST(DfwConfigSarif, ResultsAreTheDiagnosticsAtTheirPlaces) {
  TempDir dir;
  // One unknown name and one empty service name give two diagnostics here, and the other file adds
  // a third. The checks below rely on this split: results 0 and 1 belong to this file, result 2 to
  // the one outside.
  const std::string warned = dir.write("conf/RSM.xml", rsmWithWarnings(1, 1));
  // A second temporary directory, not below the first. As the first is the working directory, the
  // file in here cannot be named by a relative URI.
  TempDir elsewhere;
  const std::string outside = elsewhere.write("RSM.xml", rsmWithWarnings(1));
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const std::vector<std::string> files{warned, outside};
  std::vector<std::string> args{"rsm", warned, outside};

  args.insert(args.begin(), "--json");
  const ProcessResult json = runTool(args, options);
  ASSERT_EQ(json.exitCode, 0) << describe(json);
  // Replaces just the --json put in front before, so both runs have the same files in the same
  // order and their diagnostics can be compared one to one.
  args.front() = "--format=sarif";
  const ProcessResult sarif = runTool(args, options);
  ASSERT_EQ(sarif.exitCode, 0) << describe(sarif);
  EXPECT_EQ(sarif.err, "");
  const Json documents = parsedOutput(json);
  const Json log = parsedOutput(sarif);

  EXPECT_EQ(log["version"], "2.1.0");
  ASSERT_EQ(log["runs"].size(), 1u);
  const Json& run = log["runs"][0];
  const Json& driver = run["tool"]["driver"];
  EXPECT_EQ(driver["name"], "dfwconfig");
  EXPECT_THAT(driver["version"].get<std::string>(), StartsWith("22.9."));
  std::vector<std::string> ruleIds;
  for (const Json& rule : driver["rules"]) {
    ruleIds.push_back(rule["id"]);
    EXPECT_FALSE(rule["shortDescription"]["text"].get<std::string>().empty()) << rule["id"];
    EXPECT_FALSE(rule["help"]["text"].get<std::string>().empty()) << rule["id"];
  }
  // Several of these codes do not occur in the two files, bad-port for one. The rules thus
  // describe what the tool can report, not what this run found.
  for (const char* code : {"unknown-name", "empty-service-name", "bad-port", "no-config-files",
                           "DfwConfigReaderErrors.102", "QSKConfigurationErrors.3"}) {
    EXPECT_THAT(ruleIds, ::testing::Contains(code));
  }

  // One result per diagnostic, in the same order, the first file named
  // relative to the working directory and the other by a file URI.
  std::vector<Json> diagnostics;
  // Joins the diagnostics of both documents into one list, since a SARIF run has a single list of
  // results for all its files.
  for (const Json& document : documents) {
    for (const Json& diagnostic : document["diagnostics"]) diagnostics.push_back(diagnostic);
  }
  const Json& results = run["results"];
  ASSERT_EQ(results.size(), diagnostics.size()) << sarif.out;
  // The comparison above would also hold for two empty lists; the fixed number rules that out.
  ASSERT_EQ(results.size(), 3u) << sarif.out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Json& result = results[i];
    const Json& diagnostic = diagnostics[i];
    EXPECT_EQ(result["ruleId"], diagnostic["code"]) << i;
    // ruleIndex and ruleId are two references to the same rule. The index is followed into the
    // driver's list, so a change in the order of the rules that left the indexes behind would fail
    // here.
    EXPECT_EQ(driver["rules"][result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
    EXPECT_EQ(result["level"], diagnostic["severity"]) << i;
    EXPECT_EQ(result["message"]["text"], diagnostic["message"]) << i;
    const Json& location = result["locations"][0];
    EXPECT_EQ(location["physicalLocation"]["region"]["startLine"], diagnostic["line"]) << i;
    EXPECT_EQ(location["physicalLocation"]["region"]["startColumn"], diagnostic["column"]) << i;
    EXPECT_EQ(location["logicalLocations"][0]["fullyQualifiedName"], diagnostic["entry"]) << i;
    const std::string uri = location["physicalLocation"]["artifactLocation"]["uri"];
    if (i < 2) {
      // Written with a forward slash and without the directory; uriBaseId names the base that a
      // reader has to put in front of it.
      EXPECT_EQ(uri, "conf/RSM.xml") << i;
      EXPECT_EQ(location["physicalLocation"]["artifactLocation"]["uriBaseId"], "WORKINGDIR");
    } else {
      EXPECT_THAT(uri, StartsWith("file:///")) << i;
      EXPECT_THAT(uri, ::testing::EndsWith("/RSM.xml")) << i;
    }
  }
  EXPECT_EQ(run["columnKind"], "unicodeCodePoints");
  // The base of the relative URIs is the working directory, as a file URI.
  const std::string base = run["originalUriBaseIds"]["WORKINGDIR"]["uri"];
  EXPECT_THAT(base, StartsWith("file:///"));
  // Just the last part of the path is compared, cut at either separator, because a file URI spells
  // the rest differently from a Windows path. The closing slash counts: without it, resolving a
  // relative URI would replace the last part of the base instead of adding to it.
  const std::string name = dir.path().substr(dir.path().find_last_of("/\\") + 1);
  EXPECT_THAT(base, ::testing::EndsWith("/" + name + "/"));
}

// The other places a message names are its result's relatedLocations, each
// with what is there, in a log that stays valid.
TEST(DfwConfigSarif, NamedPlacesAreRelatedLocations) {
  TempDir dir;
  const std::string file =
      dir.write("RSM.xml", configuration("  <RSM>\n"
                                         "    <local><services>A</services></local>\n"
                                         "    <remote><families><core>\n"
                                         "      <services>A</services>\n"
                                         "      <node_class_name>big</node_class_name>\n"
                                         "    </core></families></remote>\n"
                                         "  </RSM>\n"));
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const ProcessResult r = runTool({"--format=sarif", "rsm", file}, options);
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  const ProcessResult valid = validate(QSK_SARIF_SCHEMA, {r.out});
  EXPECT_EQ(valid.exitCode, 0) << describe(valid);

  // Builds one relatedLocations entry for this file. Whole entries are compared, so a wrong URI,
  // base, line, column or text fails, and so does an additional member.
  const auto place = [](int line, int column, const char* message) {
    return Json{{"physicalLocation",
                 {{"artifactLocation", {{"uri", "RSM.xml"}, {"uriBaseId", "WORKINGDIR"}}},
                  {"region", {{"startLine", line}, {"startColumn", column}}}}},
                {"message", {{"text", message}}}};
  };
  const Json log = parsedOutput(r);
  const Json& results = log["runs"][0]["results"];
  // The one <services> element in the remote part causes both results: it repeats a name of the
  // local part, and it stands before the node class of its group.
  ASSERT_EQ(results.size(), 2u) << r.out;
  EXPECT_EQ(results[0]["ruleId"], "duplicate-service");
  EXPECT_EQ(results[0]["relatedLocations"], Json::array({place(6, 7, "named again here")}));
  EXPECT_EQ(results[1]["ruleId"], "services-before-node-class");
  EXPECT_EQ(results[1]["relatedLocations"],
            Json::array({place(7, 7, "node_class_name given here")}));
}

}  // namespace
}  // namespace QSK::Testing
