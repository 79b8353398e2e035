// read_ncc end to end through dfwconfig: the "nr" dump with and without the
// host-independent "qa" form, the reader's own trace lines, and the "cr"
// lines of the common road that every reader takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

// Runs the ncc command of the tool on small XML files and compares its trace output with text
// assembled here. The fixture's run() sets the trace categories and the working directory. block()
// renders one node class as the dump prints it, and dumpAfterBuiltIns() puts such blocks behind
// the built-in ones and between the two rules. A change of the dump's layout therefore belongs in
// these helpers and not in the tests. Output that depends on the host is only searched for parts,
// the rest is compared whole.
constexpr const char* kPlaceholder =
    "This is a <OS_TYPE> machine with <NUM_CPU> cpus and <MEM_SIZE> GB of memory.";

// The name appears twice, in the header and as nodeClass. Both process counters are fixed at '0'
// because no file in these tests sets them. block("b", 2, "bee") gives a header with [b],
// maxProcesses '2' and description 'bee'.
std::string block(const std::string& name, int max_processes, const std::string& description) {
  return "node_class_name [" + name + "] {\n\tnodeClass    = '" + name + "'\n\tmaxProcesses = '" +
         std::to_string(max_processes) +
         "'\n\tnumProcesses = '0'\n\ttotProcesses = '0'\n\tdescription  = '" + description +
         "'\n}\n";
}

// The dump of the whole sequence: the built-in node classes, as the "qa"
// form shows them, then `blocks`.
std::string dumpAfterBuiltIns(const std::vector<std::string>& blocks) {
  // The title line has 11 characters before the 66 signs, so it is 77 wide, like the closing rule.
  std::string text = "======(NCC)" + std::string(66, '=') + "\n";
  for (const char* builtIn : {"localhost", "__default_nc__", "__system_nc__"}) {
    text += block(builtIn, 64, kPlaceholder);
  }
  // The blocks are taken in the order given, so the caller has to list them as the sequence holds
  // them, which need not be the order of the file.
  for (const std::string& b : blocks) text += b;
  return text + std::string(77, '=') + "\n";
}

class NccGoldenTest : public ::testing::Test {
 protected:
  // The expected lines contain absolute paths built from root_. Resolving symbolic links first
  // keeps them equal to what the tool prints when the temporary directory is reached through a
  // link.
  NccGoldenTest() : root_(std::filesystem::canonical(dir_.path()).string()) {}

  // `ncc` with `args` in the directory's root, the given trace categories on
  // and trace lines reduced to a blank and the message.
  ProcessResult run(std::vector<std::string> args, const std::string& categories) const {
    ProcessOptions options;
    // The suffix is added to whatever the test asks for: "nr:qa" becomes "nr:qa:Nf:Np".
    options.environment = {{"DEBUG_REMOTEBRIDGE", categories + ":Nf:Np"}};
    // Relative names such as "missing.xml" are looked up here, and the expected abs_path values
    // start with this directory.
    options.workingDirectory = root_;
    // The command word goes in front, so options of a case, such as --resource, follow it. `args`
    // is a copy, which leaves the case tables untouched.
    args.insert(args.begin(), {"-q", "ncc"});
    return runTool(args, options);
  }

  // Has to stay declared before root_: members are initialised in this order, and root_ is
  // computed from the directory's path.
  TempDir dir_;
  std::string root_;
};

TEST_F(NccGoldenTest, DumpsEachEntryAndTheWholeSequenceHostIndependently) {
  const std::string file = dir_.write(
      "NCC.xml",
      "<configuration><stray>1</stray><node_classes><bignode>"
      "<max_processes type=\"int\">8</max_processes><description>  Big iron  </description>"
      "</bignode><__system_nc__><max_processes type=\"int\">1</max_processes></__system_nc__>"
      "</node_classes></configuration>");
  const ProcessResult result = run({file}, "nr:qa");
  ASSERT_EQ(result.exitCode, 0) << describe(result);
  // Each value under bignode prints a block of its own: the first still has the placeholder
  // description, the second has the text with its outer blanks removed. The attempt to set
  // __system_nc__ to 1 prints no block, and the final dump still shows 64 for it.
  EXPECT_EQ(result.out, " entry[stray] names no node class, skipped\n" +
                            block("bignode", 8, kPlaceholder) + block("bignode", 8, "Big iron") +
                            dumpAfterBuiltIns({block("bignode", 8, "Big iron")}));
}

// Each entry's block shows its node class as all the entries so far left
// it, also when other node classes came in between.
TEST_F(NccGoldenTest, ANodeClassComingBackShowsWhatEarlierEntriesSet) {
  const std::string file =
      dir_.write("NCC.xml",
                 "<configuration>"
                 "<one><b><max_processes type=\"int\">2</max_processes></b>"
                 "<a><description> first </description></a></one>"
                 "<two><b><description>bee</description></b>"
                 "<a><max_processes type=\"int\">5</max_processes></a></two>"
                 "<three><c><x/></c><a><description>second</description></a></three>"
                 "</configuration>");
  const ProcessResult result = run({file}, "nr:qa");
  ASSERT_EQ(result.exitCode, 0) << describe(result);
  // Node class a goes from 64/first over 5/first to 5/second, while b keeps its 2 when the
  // description arrives. The final dump lists each class once, as a, b, c, although b comes first
  // in the file.
  EXPECT_EQ(result.out, block("b", 2, kPlaceholder) + block("a", 64, "first") +
                            block("b", 2, "bee") + block("a", 5, "first") +
                            block("c", 64, kPlaceholder) + block("a", 5, "second") +
                            dumpAfterBuiltIns({block("a", 5, "second"), block("b", 2, "bee"),
                                               block("c", 64, kPlaceholder)}));
}

TEST_F(NccGoldenTest, WithoutQaTheDumpShowsTheHost) {
  // With no entries in the file, the output comes from the built-in node classes alone.
  const std::string file = dir_.write("NCC.xml", "<configuration/>");
  const ProcessResult result = run({file}, "nr");
  ASSERT_EQ(result.exitCode, 0) << describe(result);
  EXPECT_EQ(result.out.find("[localhost]"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("<OS_TYPE>"), std::string::npos) << result.out;
  // The comparison stops before the number of cpus and the memory size, which differ from machine
  // to machine.
  EXPECT_NE(result.out.find(std::string("\tdescription  = 'This is a ") +
                            QSK::Testing::platformFacts().osType + " machine with "),
            std::string::npos)
      << result.out;
}

TEST_F(NccGoldenTest, TracesAMissingOrUnspecifiedFile) {
  // Leaving out the file is no failure and exits with 0, while a named file that does not exist
  // exits with 1. The whole output is compared, so no dump may follow in either case.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* out;
  } cases[] = {
      {"no file specified", {}, 0, " No NCC file specified\n"},
      {"missing file",
       {"missing.xml"},
       1,
       " Error in missing.xml, rstat[DfwConfigReaderErrors(102): Configuration file "
       "\"missing.xml\" does not exist.]\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run(c.args, "nr");
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << describe(result);
    EXPECT_EQ(result.out, c.out) << c.name;
  }
}

TEST_F(NccGoldenTest, TracesTheCommonRoad) {
  // The file exists only below resources, so the same argument "NCC.xml" is found with --resource
  // and found nowhere without it.
  dir_.write("resources/NCC.xml", "<configuration/>");
  dir_.write("broken.xml", "<configuration>");
  const std::string resources = root_ + "/resources";
  const std::string not_found =
      "DfwConfigReaderErrors(102): Configuration file \"NCC.xml\" does not exist.";
  // The common road records a missing name as failure 113, even though the "nr" trace only remarks
  // on it.
  const std::string unspecified = "DfwConfigReaderErrors(113): No configuration file is specified.";
  // In the found case abs_path is the name taken against the working directory, not the place in
  // the resource directory where the file was found.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"found in a resource directory",
       {"--resource", resources, "NCC.xml"},
       " remoting_file[NCC.xml], rstat[success]\n"
       " remoting_file[" +
           resources + "/NCC.xml], found, abs_path[" + root_ +
           "/NCC.xml], rstat[success]\n"
           " config_name[node_classes], remoting_file[" +
           resources + "/NCC.xml, rstat[success]\n"},
      {"found nowhere",
       {"NCC.xml"},
       " remoting_file[NCC.xml], rstat[success]\n"
       " remoting_file[NCC.xml], not found, abs_path[" +
           root_ + "/NCC.xml], rstat[" + not_found + "]\n" +
           " set_remoting_file failed, config_name[node_classes], remoting_file[NCC.xml, rstat[" +
           not_found + "]\n"},
      {"no file specified",
       {},
       " remoting_file[], rstat[success]\n"
       " remoting_file[], rstat[" +
           unspecified + "]\n" +
           " set_remoting_file failed, config_name[node_classes], remoting_file[, rstat[" +
           unspecified + "]\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run(c.args, "cr");
    EXPECT_EQ(result.out, c.out) << c.name << "\n" << describe(result);
  }

  const std::string broken = root_ + "/broken.xml";
  const ProcessResult result = run({broken}, "cr");
  EXPECT_EQ(result.exitCode, 1) << describe(result);
  // The expected text ends at the opening bracket because what follows is the wording of the parse
  // failure, which is not pinned here.
  const std::string failed =
      " loadFromFile failed, config_name[node_classes], remoting_file[" + broken + ", rstat[";
  // The leading line break demands that other trace lines come before this one.
  EXPECT_NE(result.out.find("\n" + failed), std::string::npos) << result.out;
}

}  // namespace
}  // namespace QSK::Testing
