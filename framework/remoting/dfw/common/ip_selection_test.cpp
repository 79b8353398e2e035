// The IP decision against the real system resolver, each case in a private
// namespace whose host name resolves through its own /etc/hosts (addresses
// from the documentation ranges and loop-back forms only).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"
#include "tests/support/platform_facts.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Testing::splitLines;
using Testing::messages;
using Testing::sortAddressRuns;

// Serves both as the probe's host name and as the name in the generated hosts file; the two must
// agree for the lookup to find the listed addresses.
const std::string kHost = "qsk-probe-host";
// These texts are compared whole with the trace output, so a change of wording in the traced code
// has to be repeated here.
const std::string kStart = "Start figuring out my IP address";
// Traced when the mode is first decided. Later calls trace "Returning remoting_mode=1" instead,
// which lets the tests tell a decision from a cached answer.
const std::string kMultiNodes = "QSK_REMOTING_MODE=multi_nodes. Setting mode to multi_nodes";
const std::string kCalculating = "Application set to multi_nodes mode. Calculating live IP address";
const std::string kMultipleIpv4 =
    "Multiple IPv4 addresses found. Checking them against PREFERRED_ADDR";
const std::string kNotSet = "Error! PREFERRED_ADDR not set. Application cannot proceed";
const std::string kNoMatch =
    "Error! PREFERRED_ADDR did not match any IP addresses assigned to this computer. "
    "Application cannot proceed.";
// Traced in two places: when no address is usable, and by get_ip_version after any failure. An
// "ipversion" step that finds nothing usable therefore produces it twice in a row.
const std::string kUndecided = "Error! IP version could not be figured out.";

std::string hostsFile(const std::vector<std::string>& addresses) {
  std::string text = "127.0.0.1 localhost\n";
  for (const auto& address : addresses) text.append(address).append(" ").append(kHost) += '\n';
  return text;
}

// The decision is cached for the life of a process, so each scenario runs in a probe process of
// its own rather than in the test program.
class IpSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    // Skipping in SetUp also keeps the test body from running, so a system without usable
    // namespaces reports a skip, not a failure.
    if (!Testing::hostNamespacesUsable(reason)) GTEST_SKIP() << reason;
  }

  // The mode is fixed to multi_nodes because single-node mode answers with the loop-back address
  // before PREFERRED_ADDR is ever read. An absent `preferred` stands for an unset variable, which
  // is not the same input as an empty one.
  static QSK::Testing::ProcessResult run(const std::vector<std::string>& addresses,
                                         const std::vector<std::string>& steps,
                                         const std::optional<std::string>& preferred,
                                         const std::string& hostName = kHost) {
    return Testing::runProbeAsHost(hostName, hostsFile(addresses), steps,
                                   {{"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"},
                                    {"QSK_REMOTING_MODE", "multi_nodes"},
                                    {"PREFERRED_ADDR", preferred}});
  }
};

TEST_F(IpSelection, DecisionFollowsThePreferenceOrder) {
  const QSK::Testing::PlatformFacts& platform = QSK::Testing::platformFacts();
  // How the resolver writes the host name "fe80::1%lo" back.
  const std::string scoped = std::string("fe80::1") + platform.loopbackScope;
  // The cases walk down the order of preference: live IPv4, live IPv6, IPv4 loop-back, IPv6
  // loop-back, nothing. Where several live addresses remain, PREFERRED_ADDR decides, and only
  // among those of the chosen version: with two IPv4 addresses and one IPv6, naming the IPv6 one
  // gives -4.
  const struct {
    const char* name;
    std::string hostName;
    std::vector<std::string> addresses;
    // Absent means unset, which decides for single_node just as the explicit text does but with a
    // different trace message.
    std::optional<std::string> mode;
    std::optional<std::string> preferred;
    // Steps run in order within one process, so a later step sees what earlier ones cached. In the
    // first case the variables are changed between two "ip" steps and the answer stays 192.0.2.10.
    std::vector<std::string> steps;
    // One line per step, from standard error. An "ip" answer gives the return code, the version
    // and the address; after a failure the address is empty, so "ip -3 0 " ends in a blank.
    std::vector<std::string> answers;
    // Taken from standard output, and as much a check as the answers. A failure is not cached, so
    // kStart appears again for the next step, while a cached success adds no message. The mode's
    // message comes after the choice of version, because the mode is consulted only when there are
    // live addresses.
    std::vector<std::string> messages;
  } cases[] = {
      {"one IPv4, multi-node; later changes have no effect",
       kHost,
       {"192.0.2.10"},
       "multi_nodes",
       std::nullopt,
       {"ip", "set:QSK_REMOTING_MODE=single_node", "set:PREFERRED_ADDR=198.51.100.1", "ip",
        "ipversion"},
       {"ip 0 1 192.0.2.10", "set QSK_REMOTING_MODE=single_node", "set PREFERRED_ADDR=198.51.100.1",
        "ip 0 1 192.0.2.10", "ipversion 1"},
       {kStart, "192.0.2.10 v4 live found", "Using IPv4 for communication.", kMultiNodes,
        kCalculating, "Using 192.0.2.10 as my IP address"}},
      {"one IPv4, single-node",
       kHost,
       {"192.0.2.10"},
       std::nullopt,
       std::nullopt,
       {"ip"},
       {"ip 0 1 127.0.0.1"},
       {kStart, "192.0.2.10 v4 live found", "Using IPv4 for communication.",
        "QSK_REMOTING_MODE not found. Setting mode to single_node",
        "Application set to single_node mode. Returning loop-back address 127.0.0.1",
        "Using 127.0.0.1 as my IP address"}},
      {"two IPv4 without PREFERRED_ADDR fail at every call",
       kHost,
       {"192.0.2.10", "198.51.100.20"},
       "multi_nodes",
       std::nullopt,
       {"ip", "ipversion"},
       {"ip -3 0 ", "ipversion 0"},
       {kStart, "192.0.2.10 v4 live found", "198.51.100.20 v4 live found",
        "Using IPv4 for communication.", kMultiNodes, kCalculating, kMultipleIpv4, kNotSet, kStart,
        "192.0.2.10 v4 live found", "198.51.100.20 v4 live found", "Using IPv4 for communication.",
        "Returning remoting_mode=1", kCalculating, kMultipleIpv4, kNotSet, kUndecided}},
      {"an empty PREFERRED_ADDR counts as unset",
       kHost,
       {"192.0.2.10", "198.51.100.20"},
       "multi_nodes",
       "",
       {"ip"},
       {"ip -3 0 "},
       {kStart, "192.0.2.10 v4 live found", "198.51.100.20 v4 live found",
        "Using IPv4 for communication.", kMultiNodes, kCalculating, kMultipleIpv4, kNotSet}},
      {"IPv4 and IPv6: only the IPv4 addresses are checked",
       kHost,
       {"192.0.2.10", "198.51.100.20", "2001:db8::10"},
       "multi_nodes",
       "2001:db8::10",
       {"ip"},
       {"ip -4 0 "},
       {kStart, "192.0.2.10 v4 live found", "198.51.100.20 v4 live found",
        "2001:db8::10 v6 live found",
        "This computer supports both IPv4 and IPv6. Picking IPv4 for communication.", kMultiNodes,
        kCalculating, kMultipleIpv4, kNoMatch}},
      {"IPv4 and IPv6: PREFERRED_ADDR names an IPv4 address",
       kHost,
       {"192.0.2.10", "198.51.100.20", "2001:db8::10"},
       "multi_nodes",
       "198.51.100.20",
       {"ip"},
       {"ip 0 1 198.51.100.20"},
       {kStart, "192.0.2.10 v4 live found", "198.51.100.20 v4 live found",
        "2001:db8::10 v6 live found",
        "This computer supports both IPv4 and IPv6. Picking IPv4 for communication.", kMultiNodes,
        kCalculating, kMultipleIpv4, "198.51.100.20 successfully matched to PREFERRED_ADDR",
        "Using 198.51.100.20 as my IP address"}},
      {"one IPv6, multi-node, PREFERRED_ADDR not needed",
       kHost,
       {"2001:db8::10"},
       "multi_nodes",
       std::nullopt,
       {"ip"},
       {"ip 0 2 2001:db8::10"},
       {kStart, "2001:db8::10 v6 live found", "Using IPv6 for communication.", kMultiNodes,
        kCalculating, "Using 2001:db8::10 as my IP address"}},
      {"one IPv6, single-node",
       kHost,
       {"2001:db8::10"},
       "single_node",
       std::nullopt,
       {"ip"},
       {"ip 0 2 ::1"},
       {kStart, "2001:db8::10 v6 live found", "Using IPv6 for communication.",
        "QSK_REMOTING_MODE=single_node. Setting mode to single_node",
        "Application set to single_node mode. Returning loop-back address ::1",
        "Using ::1 as my IP address"}},
      {"two IPv6 with PREFERRED_ADDR",
       kHost,
       {"2001:db8::10", "2001:db8::20"},
       "multi_nodes",
       "2001:db8::20",
       {"ip"},
       {"ip 0 2 2001:db8::20"},
       {kStart, "2001:db8::10 v6 live found", "2001:db8::20 v6 live found",
        "Using IPv6 for communication.", kMultiNodes, kCalculating,
        "Multiple IPv6 addresses found. Checking them against PREFERRED_ADDR",
        "2001:db8::20 successfully matched to PREFERRED_ADDR",
        "Using 2001:db8::20 as my IP address"}},
      {"loop-back only: IPv4, the mode is not consulted",
       kHost,
       {"127.0.0.1", "::1"},
       "multi_nodes",
       std::nullopt,
       {"ip", "mode"},
       {"ip 0 1 127.0.0.1", "mode 1"},
       {kStart, "127.0.0.1 v4_loop_back found", "::1 v6_loop_back found",
        "Using IPv4 loop-back only for communication.", "Using 127.0.0.1 as my IP address",
        kMultiNodes}},
      {"IPv6 loop-back only",
       kHost,
       {"::1"},
       "multi_nodes",
       std::nullopt,
       {"ip"},
       {"ip 0 2 ::1"},
       {kStart, "::1 v6_loop_back found", "Using IPv6 loop-back only for communication.",
        "Using ::1 as my IP address"}},
      {"127.0.0.2 is a live address",
       kHost,
       {"127.0.0.2"},
       "multi_nodes",
       std::nullopt,
       {"ip"},
       {"ip 0 1 127.0.0.2"},
       {kStart, "127.0.0.2 v4 live found", "Using IPv4 for communication.", kMultiNodes,
        kCalculating, "Using 127.0.0.2 as my IP address"}},
      // The files backend drops a line whose address carries a scope.
      {"a scoped address in /etc/hosts never comes back",
       kHost,
       {"192.0.2.10", "fe80::1%lo"},
       "multi_nodes",
       std::nullopt,
       {"ip"},
       {"ip 0 1 192.0.2.10"},
       {kStart, "192.0.2.10 v4 live found", "Using IPv4 for communication.", kMultiNodes,
        kCalculating, "Using 192.0.2.10 as my IP address"}},
      {"an unscoped link-local address is live",
       kHost,
       {"fe80::1"},
       "multi_nodes",
       std::nullopt,
       {"ip"},
       {"ip 0 2 fe80::1"},
       {kStart, "fe80::1 v6 live found", "Using IPv6 for communication.", kMultiNodes, kCalculating,
        "Using fe80::1 as my IP address"}},
      // A numeric host name keeps its scope through the resolver.
      {"nothing usable: a scoped address is skipped",
       "fe80::1%lo",
       {},
       "multi_nodes",
       std::nullopt,
       {"ip", "ipversion"},
       {"ip -5 0 ", "ipversion 0"},
       {kStart, scoped + " skipping because % is in address", kUndecided, kStart,
        scoped + " skipping because % is in address", kUndecided, kUndecided}},
      {"a host name that does not resolve",
       kHost,
       {},
       "multi_nodes",
       std::nullopt,
       {"ip"},
       {"ip -1 0 "},
       {kStart, std::string("Failed to get IP address:") + platform.hostNotFoundText}},
  };
  // A fresh process for each case keeps one case's cached mode and address out of the next. The
  // fixture's run() does not fit here, since the mode varies too.
  for (const auto& c : cases) {
    const auto result = Testing::runProbeAsHost(c.hostName, hostsFile(c.addresses), c.steps,
                                                {{"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"},
                                                 {"QSK_REMOTING_MODE", c.mode},
                                                 {"PREFERRED_ADDR", c.preferred}});
    // A failed decision is an ordinary answer of the probe, so status 0 is expected even where the
    // answer carries a negative code.
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_EQ(splitLines(result.err), c.answers) << c.name;
    // The order of the addresses is the resolver's and may differ from the hosts file, so the
    // expected address lines are put into sorted runs before the comparison.
    EXPECT_EQ(messages(result.out), sortAddressRuns(c.messages)) << c.name;
  }
}

// The address that the resolver gives back second, whatever the system's
// sorting rules make of the file's order.
std::string secondLiveAddress(const QSK::Testing::ProcessResult& result) {
  std::vector<std::string> live;
  const std::string tail = " v4 live found";
  for (const auto& line : splitLines(result.out)) {
    // A trace line has one character in front of its message. The size check asks for at least one
    // more character between that and the tail, so the extracted address is never empty.
    if (line.size() > tail.size() + 1 && line.ends_with(tail)) {
      live.push_back(line.substr(1, line.size() - tail.size() - 1));
    }
  }
  // Empty unless exactly two live IPv4 addresses were traced; the caller stops on an empty result.
  return live.size() == 2 ? live[1] : std::string();
}

TEST_F(IpSelection, PreferredAddrMustMatchExactly) {
  const std::vector<std::string> addresses = {"192.0.2.10", "198.51.100.20"};
  // This first run fails with -3 for want of PREFERRED_ADDR, but it has traced both addresses by
  // then. Preferring the second one shows that the match picks it, rather than the first address
  // being taken by default.
  const std::string second = secondLiveAddress(run(addresses, {"ip"}, std::nullopt));
  ASSERT_FALSE(second.empty());

  const auto matched = run(addresses, {"ip"}, second);
  EXPECT_EQ(splitLines(matched.err), std::vector<std::string>{"ip 0 1 " + second});
  const auto said = messages(matched.out);
  // Stops the test here if there are too few messages, since size() - 2 would wrap around and
  // back() needs an element.
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[said.size() - 2], second + " successfully matched to PREFERRED_ADDR");
  EXPECT_EQ(said.back(), "Using " + second + " as my IP address");

  std::string leadingZero = second;
  leadingZero.insert(leadingZero.rfind('.') + 1, "0");
  // Each variant differs from a real address by one added character. All must give -4 with version
  // 0 and no address, which shows that blanks are not trimmed and that no partial match is
  // accepted.
  for (const std::string& near : {" " + second, second + " ", "0" + second, leadingZero}) {
    const auto result = run(addresses, {"ip"}, near);
    EXPECT_EQ(splitLines(result.err), std::vector<std::string>{"ip -4 0 "}) << "[" << near << "]";
    // The mismatch message comes last because the decision returns straight after tracing it.
    EXPECT_EQ(messages(result.out).back(), kNoMatch) << "[" << near << "]";
  }
}

TEST_F(IpSelection, ConcurrentFirstCallsShareOneDecision) {
  const auto result = run({"192.0.2.10"}, {"concurrent"}, std::nullopt);
  // The one answer line ends with the values the threads agreed on: mode 1, then code 0, version 1
  // and the address, then the host name.
  EXPECT_EQ(splitLines(result.err),
            std::vector<std::string>{"concurrent equal 0x4000000000000010 0x12 mode 1 ip 0 1 "
                                     "192.0.2.10 host " +
                                     kHost});
  // One decision of each kind; the other 16 mode calls return the cached
  // value. Lines of different threads never mix: each is a whole message.
  const auto said = messages(result.out);
  const auto count = [&said](const std::string& message) {
    return std::count(said.begin(), said.end(), message);
  };
  // A second start message would mean that two callers had each made the decision. Callers that
  // wait for the lock find the version set and return without tracing.
  EXPECT_EQ(count(kStart), 1);
  EXPECT_EQ(count(kMultiNodes), 1);
  EXPECT_EQ(count("Returning remoting_mode=1"), 16);
  EXPECT_EQ(count("Using 192.0.2.10 as my IP address"), 1);
  // The six are the start, the live address found, the choice of IPv4, the mode decision, the
  // search for a live address and the final address. The 16 are the cached mode answers, so the
  // total leaves no room for a stray or broken line.
  EXPECT_EQ(said.size(), 6u + 16u);
}

}  // namespace
}  // namespace QSK::Framework::Remoting
