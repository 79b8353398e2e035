// Paths longer than the system's limit (PATH_MAX; MAX_PATH on Windows): a
// file there is found and read, whether named absolutely, in a Resource
// directory, through check's directory or (where a working directory may be
// that deep) relative to the working directory. Runs as a private host, since
// check reads DSC files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/platform_facts.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

// Directories of 200 characters, five more than the limit needs: about
// 5,000 characters on Linux (PATH_MAX 4,096), 1,200 on Windows (MAX_PATH
// 260; wine keeps the Linux side's limit).
const std::string kLevelName(200, 'd');
int levels() { return static_cast<int>(platformFacts().pathLimit / kLevelName.size()) + 5; }

// The command (of the build machine, with its paths) that runs `command` in
// the directory levels() levels below `root`, making the directories on the
// way. Each step changes directory by one relative name, which no path limit
// touches.
std::vector<std::string> deepBelow(const std::string& root,
                                   const std::vector<std::string>& command) {
  static constexpr const char* kScript =
      "cd -P \"$1\" || exit 97; name=$2; levels=$3; shift 3; i=0; "
      "while [ $i -lt $levels ]; do mkdir -p \"$name\" && cd -P \"$name\" || exit 97; "
      "i=$((i + 1)); done; exec \"$@\"";
  std::vector<std::string> args = {
      "/bin/sh", "-c", kScript, "sh", root, kLevelName, std::to_string(levels())};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

TEST(PathsLongerThanPathMax, NameFilesThatAreFoundAndRead) {
  if (reranAsPrivateHost()) return;
  const TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  // The tree is beyond what the temporary directory's own removal reaches.
  const struct Remover {
    std::string root;
    ~Remover() { runHostProgram({"/bin/rm", "-rf", hostPath(root)}); }
  } remover{root};
  std::string deep = root;
  for (int i = 0; i < levels(); ++i) deep += "/" + kLevelName;
  ASSERT_GT(deep.size(), platformFacts().pathLimit);
  const std::string ncc = deep + "/NCC.xml";
  const ProcessResult written =
      runHostProgram(deepBelow(hostPath(root), {"/bin/sh", "-c", "printf %s \"$1\" > NCC.xml", "sh",
                                                nccDescribing("deep")}));
  ASSERT_EQ(written.exitCode, 0) << describe(written);

  static const struct {
    const char* name;
    bool fromDeep;                  // run in the deep directory, else in `root`
    std::vector<std::string> args;  // "$DEEP" stands for the deep directory
  } cases[] = {
      {"a relative name in a working directory that deep", true, {"--json", "ncc", "NCC.xml"}},
      {"an absolute name", false, {"--json", "ncc", "$DEEP/NCC.xml"}},
      {"a Resource directory", false, {"--json", "--resource", "$DEEP", "ncc", "NCC.xml"}},
      {"check's directory", false, {"--json", "check", "$DEEP"}},
  };
  for (const auto& c : cases) {
    if (c.fromDeep && !platformFacts().workingDirectoriesBeyondPathLimit) continue;
    std::vector<std::string> command = {toolPath()};
    for (std::string arg : c.args) {
      if (const std::size_t at = arg.find("$DEEP"); at != std::string::npos) {
        arg.replace(at, 5, deep);
      }
      command.push_back(arg);
    }
    ProcessOptions options;
    options.workingDirectory = root;
    options.timeoutSeconds = kGuardSeconds;
    if (c.fromDeep) command = deepBelow(root, command);
    const ProcessResult r = runToolAt(command[0], {command.begin() + 1, command.end()}, options);
    const Json parsed = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << c.name << ": not JSON\n" << describe(r);
    // check gives an array of four; read_ncc comes last.
    const Json& outcome = parsed.is_array() ? parsed.back() : parsed;
    EXPECT_EQ(outcome["result"]["status"], 0) << c.name << "\n" << describe(r);
    EXPECT_EQ(outcome["file"], ncc) << c.name;
    ASSERT_EQ(outcome["records"].size(), 4u) << c.name << "\n" << r.out;
    EXPECT_EQ(outcome["records"][3]["description"], "deep") << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing::Hardening
