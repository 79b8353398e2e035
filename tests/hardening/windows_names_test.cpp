// Windows' own forms of names through the tool: an unpaired surrogate in a
// name reaches the file system as it is, never as the U+FFFD of another
// file's name; "\\?\" paths, drive-relative and rooted names name the files
// that Windows means.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

// The description of the node class "n" that `outcome` read; empty when it
// read none.
std::string descriptionRead(const Json& outcome) {
  const Json& records = outcome["records"];
  return records.size() == 4 ? records[3]["description"].get<std::string>() : std::string();
}

// Unpaired surrogates as the platform layer carries them (three bytes each)
// and the UTF-8 of U+FFFD, which the C runtime's conversion made of them.
constexpr const char* kLead = "\xED\xA0\x80";   // U+D800
constexpr const char* kTrail = "\xED\xB2\x80";  // U+DC80
constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(UnpairedSurrogatesInNames, NeverReadTheFileOfTheirReplacementCharacter) {
  // The names with U+FFFD exist; wine makes no file whose name holds an
  // unpaired surrogate, so each read below must find nothing.
  const std::string lead = kLead;
  const std::string trail = kTrail;
  const std::string twin = kReplacement;
  const std::string threeTimes = twin + twin + twin;
  const struct {
    const char* name;
    std::vector<std::string> args;  // "$D" stands for the directory
    std::optional<std::string> environmentFile;
    int exitCode;
    const char* description;  // of the file read; empty: none
    std::string file;         // the JSON "file"
  } cases[] = {
      {"the name with U+FFFD itself",
       {"--json", "ncc", "caf" + twin + ".xml"},
       {},
       0,
       "twin",
       "$D/caf" + twin + ".xml"},
      {"a lone lead surrogate",
       {"--json", "ncc", "caf" + lead + ".xml"},
       {},
       1,
       "",
       "caf" + threeTimes + ".xml"},
      {"a lone trail surrogate",
       {"--json", "ncc", "caf" + trail + ".xml"},
       {},
       1,
       "",
       "caf" + threeTimes + ".xml"},
      {"in a Resource directory",
       {"--json", "--resource", "$D/r" + lead, "ncc", "NCC.xml"},
       {},
       1,
       "",
       "NCC.xml"},
      {"in the environment's file name",
       {"--json", "ncc"},
       "$D/caf" + lead + ".xml",
       1,
       "",
       "$D/caf" + threeTimes + ".xml"},
  };
  const TempDir dir;
  dir.write("caf" + twin + ".xml", nccDescribing("twin"));
  dir.write("r" + twin + "/NCC.xml", nccDescribing("twin in r"));
  for (const auto& c : cases) {
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.timeoutSeconds = kGuardSeconds;
    if (c.environmentFile) {
      options.environment["RemotingNCConfigFile"] =
          replaceAll(*c.environmentFile, "$D", dir.path());
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(replaceAll(arg, "$D", dir.path()));
    const ProcessResult r = runToolAt(toolPath(), args, options);
    ASSERT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << describe(r);
    const Json outcome = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(outcome.is_discarded()) << c.name << ": not JSON\n" << describe(r);
    EXPECT_EQ(outcome["file"], replaceAll(c.file, "$D", dir.path())) << c.name;
    EXPECT_EQ(descriptionRead(outcome), c.description) << c.name;
  }
}

TEST(WindowsPathForms, NameTheFilesWindowsMeans) {
  const TempDir dir;
  dir.write("conf/NCC.xml", nccDescribing("conf"));
  dir.write("conf/sub/NCC.xml", nccDescribing("sub"));
  dir.makeDir("elsewhere");
  const std::string conf = asWorkingDirectory(dir.file("conf"));  // "C:\...\conf"
  const std::string verbatim = "\\\\?\\" + conf;
  const std::string drive = conf.substr(0, 2);  // "C:"
  const std::string rooted = conf.substr(2);    // "\...\conf"
  const struct {
    const char* name;
    const char* from;  // the working directory, below the test's directory
    std::vector<std::string> args;
    const char* description;
    std::string file;
  } cases[] = {
      {"check of a \\\\?\\ directory",
       "elsewhere",
       {"--json", "check", verbatim},
       "conf",
       verbatim + "\\NCC.xml"},
      {"a \\\\?\\ Resource directory",
       "elsewhere",
       {"--json", "--resource", verbatim, "ncc", "NCC.xml"},
       "conf",
       verbatim + "\\NCC.xml"},
      {"a name with \"/\" in a \\\\?\\ Resource directory",
       "elsewhere",
       {"--json", "--resource", verbatim, "ncc", "sub/NCC.xml"},
       "sub",
       verbatim + "\\sub/NCC.xml"},
      {"a name relative to the drive's directory",
       "conf",
       {"--json", "ncc", drive + "NCC.xml"},
       "conf",
       drive + "NCC.xml"},
      {"check of a drive alone", "conf", {"--json", "check", drive}, "conf", drive + "NCC.xml"},
      {"a name rooted on the working directory's drive",
       "elsewhere",
       {"--json", "ncc", rooted + "\\NCC.xml"},
       "conf",
       rooted + "\\NCC.xml"},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.workingDirectory = dir.file(c.from);
    options.timeoutSeconds = kGuardSeconds;
    const ProcessResult r = runToolAt(toolPath(), c.args, options);
    const Json parsed = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << c.name << ": not JSON\n" << describe(r);
    // check gives an array of four; read_ncc comes last.
    const Json& outcome = parsed.is_array() ? parsed.back() : parsed;
    EXPECT_EQ(outcome["result"]["status"], 0) << c.name << "\n" << describe(r);
    EXPECT_EQ(outcome["file"], c.file) << c.name;
    EXPECT_EQ(descriptionRead(outcome), c.description) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing::Hardening
