// An outcome that cannot be written is exit status 4 with the reason on
// standard error, for every command; 3 still wins over it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using Output = ProcessOptions::Output;

// The outputs where every write fails, with the system's reason; Windows has
// no device that is always full.
struct FailingOutput {
  const char* name;
  Output output;
  const char* reason;
};

std::vector<FailingOutput> failingOutputs() {
  std::vector<FailingOutput> outputs = {
      {"full disk", Output::kFullDevice, "No space left on device"},
      {"closed standard output", Output::kClosed, platformFacts().closedOutputText},
      {"broken pipe, signal ignored", Output::kBrokenPipe, platformFacts().brokenPipeText},
  };
  if (!platformFacts().hasFullDevice) outputs.erase(outputs.begin());
  return outputs;
}

TEST(DfwConfigWriteFailure, EveryCommandExitsWithFourAndNamesTheError) {
  const std::string examples = examplesDirectory();
  const std::vector<std::vector<std::string>> commands{
      {"ncc", examples + "/NCC.xml"},
      {"--json", "rsm", examples + "/RSM.xml"},
      {"dsc", examples + "/DSC.xml", examples + "/DSC.xml"},
      {"check", examples},
      {"--json", "check", examples},
      {"info"},
      {"info", "Name"},
      {"--help"},
      {"--version"},
      // A failed read: 4 wins over 1.
      {"sdc", examples + "/absent.xml"},
  };
  for (const FailingOutput& o : failingOutputs()) {
    for (const std::vector<std::string>& args : commands) {
      ProcessOptions options;
      options.output = o.output;
      const ProcessResult r = runTool(args, options);
      const std::string name = std::string(o.name) + ": " + args.front() + " " + args.back();
      EXPECT_EQ(r.exitCode, 4) << name << "\n" << describe(r);
      EXPECT_THAT(
          r.err,
          HasSubstr("dfwconfig: cannot write to standard output: " + std::string(o.reason) + "\n"))
          << name;
    }
  }
}

// An output where every write fails: a full disk, or on Windows (which has no
// full device) a broken pipe.
Output failingOutput() {
  return platformFacts().hasFullDevice ? Output::kFullDevice : Output::kBrokenPipe;
}

TEST(DfwConfigWriteFailure, NothingToWriteIsNoFailure) {
  ProcessOptions options;
  options.output = failingOutput();
  const ProcessResult quiet =
      runTool({"--quiet", "ncc", examplesDirectory() + "/NCC.xml"}, options);
  EXPECT_EQ(quiet.exitCode, 0) << describe(quiet);
  EXPECT_EQ(quiet.err, "");
}

TEST(DfwConfigWriteFailure, ComponentOutputStillReachesStandardErrorUnderJson) {
  for (const FailingOutput& o : failingOutputs()) {
    // A Windows program started without a standard output has a C runtime
    // stdout that no redirection reaches: the component's output is lost.
    if (o.output == Output::kClosed && !platformFacts().redirectableClosedOutput) continue;
    ProcessOptions options;
    options.output = o.output;
    options.environment["DEBUG_REMOTEBRIDGE"] = "rr";
    const ProcessResult r = runTool({"--json", "rsm", examplesDirectory() + "/RSM.xml"}, options);
    EXPECT_EQ(r.exitCode, 4) << describe(r);
    EXPECT_THAT(r.err, HasSubstr("group[_root_]"));
    EXPECT_THAT(r.err, HasSubstr("dfwconfig: cannot write to standard output: "));
  }
}

// Trace lines and dumps are output asked for: losing them is a failed write,
// named once, whether or not an outcome follows them.
TEST(DfwConfigWriteFailure, LostComponentOutputIsFourAlsoWithoutAnOutcome) {
  const std::string examples = examplesDirectory();
  const std::vector<std::vector<std::string>> commands{
      {"-q", "ncc", examples + "/NCC.xml"},
      {"--quiet", "check", examples},
      {"rsm", examples + "/RSM.xml"},
  };
  const std::string message = "dfwconfig: cannot write to standard output: ";
  for (const FailingOutput& o : failingOutputs()) {
    for (const std::vector<std::string>& args : commands) {
      ProcessOptions options;
      options.output = o.output;
      options.environment["DEBUG_REMOTEBRIDGE"] = "nr:rr";
      const ProcessResult r = runTool(args, options);
      const std::string name = std::string(o.name) + ": " + args.front() + " " + args[1];
      EXPECT_EQ(r.exitCode, 4) << name << "\n" << describe(r);
      EXPECT_THAT(r.err, HasSubstr(message + o.reason + "\n")) << name;
      EXPECT_EQ(r.err.find(message), r.err.rfind(message)) << name << ": named once\n" << r.err;
    }
  }
}

TEST(DfwConfigWriteFailure, ThreeWinsOverFour) {
  ProcessOptions options;
  options.output = failingOutput();
  const ProcessResult r = runTool({"--component", QSK_RAISING_COMPONENT, "ncc"}, options);
  EXPECT_EQ(r.exitCode, 3) << describe(r);
  EXPECT_THAT(r.err, HasSubstr("read_ncc raised"));
}

}  // namespace
}  // namespace QSK::Testing
