// File names that are not UTF-8: a file is found by its own name, wherever
// the bytes stand (the name, the working directory, a Resource directory),
// and never by another's; people see U+FFFD for each such byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

// dfwconfig with `args`, from `workingDirectory`, under the time guard.
ProcessResult runFrom(const std::string& workingDirectory, std::vector<std::string> args) {
  ProcessOptions options;
  options.workingDirectory = workingDirectory;
  args.insert(args.begin(), {"--signal=KILL", std::to_string(kGuardSeconds), toolPath()});
  return runToolAt("/usr/bin/timeout", args, options);
}

// The Latin-1 name and the name with U+FFFD in place of its byte, side by
// side; returns the directory.
std::string bothNames(const TempDir& d) {
  d.write("caf\xE9.xml", nccDescribing("latin-1"));
  d.write("caf\xEF\xBF\xBD.xml", nccDescribing("replacement"));
  return d.path();
}

TEST(FileNamesNotUtf8, AreFoundByTheirOwnNameOnly) {
  if (reranAsPrivateHost()) return;
  static const struct {
    const char* name;
    // Puts the files into `dir`; returns the working directory of the run.
    std::string (*place)(const TempDir& dir);
    std::vector<std::string> args;  // "$D" stands for the directory
    int exitCode;
    const char* description;  // of the file's node class; null: none read
    const char* file;         // the JSON "file", "$D" for the directory
  } cases[] = {
      {"a name with a Latin-1 byte",
       +[](const TempDir& d) {
         d.write("caf\xE9.xml", nccDescribing("latin-1"));
         return d.path();
       },
       {"--json", "ncc", "$D/caf\xE9.xml"},
       0,
       "latin-1",
       "$D/caf\xEF\xBF\xBD.xml"},
      {"that name beside the same name with U+FFFD",
       bothNames,
       {"--json", "ncc", "caf\xE9.xml"},
       0,
       "latin-1",
       "$D/caf\xEF\xBF\xBD.xml"},
      {"the name with U+FFFD beside that name",
       bothNames,
       {"--json", "ncc", "caf\xEF\xBF\xBD.xml"},
       0,
       "replacement",
       "$D/caf\xEF\xBF\xBD.xml"},
      {"a missing name whose U+FFFD form exists",
       +[](const TempDir& d) {
         d.write("caf\xEF\xBF\xBD.xml", nccDescribing("replacement"));
         return d.path();
       },
       {"--json", "ncc", "caf\xE9.xml"},
       1,
       nullptr,
       "caf\xEF\xBF\xBD.xml"},
      {"a relative name in a working directory that is not UTF-8",
       +[](const TempDir& d) {
         d.write("w\xFF/NCC.xml", nccDescribing("in w"));
         return d.file("w\xFF");
       },
       {"--json", "ncc", "NCC.xml"},
       0,
       "in w",
       "$D/w\xEF\xBF\xBD/NCC.xml"},
      {"a Resource directory that is not UTF-8",
       +[](const TempDir& d) {
         d.write("r\xC0\xAF/NCC.xml", nccDescribing("in r"));
         return d.path();
       },
       {"--json", "--resource", "$D/r\xC0\xAF", "ncc", "NCC.xml"},
       0,
       "in r",
       "$D/r\xEF\xBF\xBD\xEF\xBF\xBD/NCC.xml"},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    const std::string workingDirectory = c.place(dir);
    const auto withDir = [&](const std::string& text) {
      return replaceAll(text, "$D", dir.path());
    };
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(withDir(arg));
    const ProcessResult r = runFrom(workingDirectory, args);
    ASSERT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << describe(r);
    const Json outcome = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(outcome.is_discarded()) << c.name << ": not JSON\n" << describe(r);
    EXPECT_EQ(outcome["file"], withDir(c.file)) << c.name;
    const Json& records = outcome["records"];
    ASSERT_EQ(records.size(), c.description != nullptr ? 4u : 3u) << c.name << "\n" << r.out;
    if (c.description != nullptr) {
      EXPECT_EQ(records[3]["description"], c.description) << c.name;
    }
  }
}

TEST(FileNamesNotUtf8, ShowAsReplacementCharactersInTheTable) {
  if (reranAsPrivateHost()) return;
  const TempDir dir;
  const std::string file = dir.write("caf\xE9.xml", nccDescribing("d"));
  const ProcessResult r = runFrom(dir.path(), {"ncc", file});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "read_ncc  " + dir.path() + "/caf\xEF\xBF\xBD.xml  4 records  ok");
}

}  // namespace
}  // namespace QSK::Testing::Hardening
