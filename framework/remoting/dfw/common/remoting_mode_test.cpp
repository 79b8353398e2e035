/*
 * Checks how QSK_REMOTING_MODE becomes a mode number: of the values tried, just the exact text
 * multi_nodes gives 1. The mode is settled once per process, so each case starts the probe afresh
 * with its own environment. The probe's answers arrive on standard error and the trace messages on
 * standard output, and the two are compared separately.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Testing::splitLines;
using Testing::messages;
using Testing::runProbe;

// Begins with the full stop because it follows the value directly, which keeps a trailing blank
// visible. As a std::string it can be appended to the literals in the table.
const std::string kInvalid = ". This is an invalid value! Setting mode to single_node";

TEST(RemotingMode, DecidedOnceFromTheEnvironment) {
  static const struct {
    const char* name;
    // nullopt means unset, which is not the same as empty: both give mode 0, but the first reports
    // "not found" and the second an invalid value.
    std::optional<std::string> value;
    std::vector<std::string> answers;
    std::vector<std::string> messages;
  } cases[] = {
      {"unset",
       std::nullopt,
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE not found. Setting mode to single_node", "Returning remoting_mode=0"}},
      {"single_node",
       "single_node",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=single_node. Setting mode to single_node", "Returning remoting_mode=0"}},
      {"multi_nodes",
       "multi_nodes",
       {"mode 1", "mode 1"},
       {"QSK_REMOTING_MODE=multi_nodes. Setting mode to multi_nodes", "Returning remoting_mode=1"}},
      {"capitals",
       "MULTI_NODES",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=MULTI_NODES" + kInvalid, "Returning remoting_mode=0"}},
      {"trailing blank",
       "multi_nodes ",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=multi_nodes " + kInvalid, "Returning remoting_mode=0"}},
      {"hyphen",
       "multi-nodes",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=multi-nodes" + kInvalid, "Returning remoting_mode=0"}},
      {"shorter",
       "multi_node",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=multi_node" + kInvalid, "Returning remoting_mode=0"}},
      {"longer",
       "multi_nodess",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=multi_nodess" + kInvalid, "Returning remoting_mode=0"}},
      {"empty",
       "",
       {"mode 0", "mode 0"},
       {"QSK_REMOTING_MODE=" + kInvalid, "Returning remoting_mode=0"}},
  };
  for (const auto& c : cases) {
    // The mode is asked for twice, yet each message is expected once, so the second call must
    // reuse the first decision.
    const auto result = runProbe(
        {"mode", "mode"}, {{"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"}, {"QSK_REMOTING_MODE", c.value}});
    // A failed step writes its reason to standard error, hence the text in the failure message.
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_EQ(splitLines(result.err), c.answers) << c.name;
    EXPECT_EQ(messages(result.out), c.messages) << c.name;
  }
}

TEST(RemotingMode, LaterChangesOfTheVariableHaveNoEffect) {
  // Starting from multi_nodes makes a second reading show: it would turn the last answer into mode
  // 0.
  const auto result =
      runProbe({"mode", "set:QSK_REMOTING_MODE=single_node", "mode"},
               {{"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"}, {"QSK_REMOTING_MODE", "multi_nodes"}});
  const std::vector<std::string> answers = {"mode 1", "set QSK_REMOTING_MODE=single_node",
                                            "mode 1"};
  EXPECT_EQ(splitLines(result.err), answers);
  EXPECT_EQ(messages(result.out).back(), "Returning remoting_mode=1");
}

TEST(RemotingMode, DecisionDoesNotDependOnTracing) {
  // Uses multi_nodes because mode 0 is also the fallback and would not prove that the variable was
  // read.
  const auto result = runProbe({"mode"}, {{"QSK_REMOTING_MODE", "multi_nodes"}});
  EXPECT_EQ(splitLines(result.err), std::vector<std::string>{"mode 1"});
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace QSK::Framework::Remoting
