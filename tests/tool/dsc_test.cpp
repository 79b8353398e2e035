// read_dsc end to end through dfwconfig. Host names are resolved by the real
// system resolver, but in private UTS and mount namespaces whose host name,
// /etc/hosts and "hosts: files" are the test's own: the names and addresses
// come from the documentation ranges, and nothing is asked of the network.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHosts =
    "::1 localhost\n"
    "127.0.0.1 localhost\n"
    "192.0.2.10 v4host\n"
    "2001:db8::10 v6host\n"
    "192.0.2.11 twov4\n"
    "192.0.2.12 twov4\n"
    "192.0.2.13 dualhost\n"
    "2001:db8::13 dualhost\n"
    "198.51.100.7 srv-a\n"
    "198.51.100.8 srv-b\n"
    "2001:db8::7 srv6\n";

// A run's component output (trace lines, dump) and its JSON outcome.
struct Outcome {
  std::string traces;
  Json json;
};

// With --json the component's trace lines go to standard error and the
// document is the whole of standard output.
Outcome outcomeOf(const ProcessResult& run) {
  Outcome outcome;
  outcome.traces = run.err;
  // The last argument turns parse exceptions off, so output that is not JSON yields a discarded
  // value and a test failure that describes the run, instead of an exception that would hide it.
  // The check is not fatal: the caller still receives the outcome.
  outcome.json = Json::parse(run.out, nullptr, false);
  EXPECT_FALSE(outcome.json.is_discarded()) << describe(run);
  return outcome;
}

// Builds the expected form of one element of "records"; "flag" is false in every record these
// tests expect.
Json record(const std::string& hostName, int ipVersion, const std::string& firstHost, int firstPort,
            const std::string& secondHost, int secondPort) {
  // An ordered_json object compares its members in sequence, so the keys here must stand in the
  // order in which the tool writes them.
  return Json{{"flag", false},           {"hostName", hostName},   {"ipVersion", ipVersion},
              {"firstHost", firstHost},  {"firstPort", firstPort}, {"secondHost", secondHost},
              {"secondPort", secondPort}};
}

// Runs dfwconfig as a process whose host name is `hostName` and whose
// resolver knows only kHosts.
class PrivateResolverTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running, so a machine that cannot set up the private
  // namespaces reports a skip and not a row of resolver failures.
  void SetUp() override {
    std::string reason;
    if (!privateHostsUsable(reason)) {
      GTEST_SKIP() << "host names cannot be resolved without the network here: " << reason;
    }
  }

  // Pairs the host name with kHosts for each run; a test that needs other options than readDsc
  // sets calls this directly.
  ProcessResult runAs(const std::string& hostName, const std::vector<std::string>& toolArgs,
                      ProcessOptions options = {}) const {
    return runToolAsPrivateHost(toolArgs, {hostName, kHosts}, std::move(options));
  }
  // `dsc --json FILE` with the "dr" lines on, formatted as a blank and the
  // message.
  Outcome readDsc(const std::string& hostName, const std::string& body,
                  std::map<std::string, std::optional<std::string>> environment = {}) {
    // The path is kept because the expected params and trace lines quote it. A test that loops
    // over cases writes the same file name again for each case.
    path_ = dir_.write("DSC.xml", configuration(body));
    ProcessOptions options;
    options.environment = std::move(environment);
    // try_emplace leaves a caller's own DEBUG_REMOTEBRIDGE in place. It must follow the assignment
    // above, which replaces the whole map.
    options.environment.try_emplace("DEBUG_REMOTEBRIDGE", "dr:Nf:Np");
    return outcomeOf(runAs(hostName, {"--json", "dsc", path_}, options));
  }

  TempDir dir_;
  std::string path_;
};

// The diagnostic of a value that fails names what failed and why; the
// read's result and trace lines stay those of the value alone.
TEST_F(PrivateResolverTest, FailuresNameTheHostOrAddressAndWhy) {
  // The statuses tell the stages apart: 110 when the value has no ",", 111 when a half has no "!",
  // and 112 when the form is right but a host or address cannot be used in the IP version of the
  // process.
  const struct {
    const char* name;
    const char* hostName;
    const char* value;
    int status;
    const char* messagePart;
  } cases[] = {
      {"a name that does not resolve", "v4host", "nosuch!7001,srv-a!7002", 112,
       "Host name \"nosuch\" does not resolve"},
      {"a name of the other IP version only", "v4host", "srv-a!7001,srv6!7002", 112,
       "Host name \"srv6\" resolves only to IPv6 addresses, and the IP version in use is IPv4"},
      {"an address of the other IP version", "v6host", "2001:db8::7!7001,192.0.2.1!7002", 112,
       "\"192.0.2.1\" is an IPv4 address, and the IP version in use is IPv6"},
      {"a scoped address", "v4host", "192.0.2.1%eth0!7001,srv-a!7002", 112,
       "\"192.0.2.1%eth0\" is a scoped address (a zone after \"%\"), which the IP version in "
       "use (IPv4) does not take"},
      {"\":\" for \"!\"", "v4host", "srv-a:7001,srv-b:7002", 111,
       "did you mean \"srv-a!7001\"? \"!\" separates host and port"},
      {"no \",\"", "v4host", "srv-a!7001;srv-b!7002", 110, "It holds no \",\""},
  };
  for (const auto& c : cases) {
    const Outcome o = readDsc(c.hostName, std::string("<a>") + c.value + "</a>\n");
    EXPECT_EQ(o.json["result"]["status"], c.status) << c.name << "\n" << o.json.dump(2);
    // This has to be fatal, since the next statement indexes element 0 and a const JSON array does
    // not check the index.
    ASSERT_EQ(o.json["diagnostics"].size(), 1u) << c.name << "\n" << o.json.dump(2);
    const std::string message = o.json["diagnostics"][0]["message"];
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.name << "\n" << message;
    // The result's own text is the message's start, without the detail.
    const std::string text = o.json["result"]["text"];
    // The result text opens with a prefix that ends in "): "; adding 3 steps over those characters
    // and leaves the part that the diagnostic must begin with.
    const std::string own = text.substr(text.find("): ") + 3);
    EXPECT_EQ(message.substr(0, own.size()), own) << c.name;
    // The added detail may appear in the diagnostic alone, so neither the result text nor the
    // trace may contain it.
    EXPECT_EQ(text.find(c.messagePart), std::string::npos) << c.name;
    EXPECT_EQ(o.traces.find(c.messagePart), std::string::npos) << c.name;
  }
}

TEST_F(PrivateResolverTest, ResolvesHostNamesAndRecordsOnlyTheSecond) {
  const Outcome o = readDsc("v4host",
                            "<a>srv-a!7001,srv-b!7002</a>\n"
                            "<a>  srv-a!7003,srv-a!7004  </a>\n"
                            "<b>srv-a!7005,192.0.2.1!7006</b>\n"
                            "<b>127.0.0.1!7007,localhost!7008</b>\n"
                            "<c>dualhost!7009,dualhost!7010</c>\n");

  EXPECT_EQ(o.json["result"]["status"], 0) << o.json.dump(2);
  const Json expected = Json::array({
      record("srv-b", 4, "198.51.100.7", 7001, "198.51.100.8", 7002),
      record("srv-a", 4, "198.51.100.7", 7003, "198.51.100.7", 7004),
      record("", 4, "198.51.100.7", 7005, "192.0.2.1", 7006),
      // localhost answers ::1 before 127.0.0.1: the IPv6 answer is skipped.
      record("localhost", 4, "127.0.0.1", 7007, "127.0.0.1", 7008),
      record("dualhost", 4, "192.0.2.13", 7009, "192.0.2.13", 7010),
  });
  EXPECT_EQ(o.json["records"], expected);

  // Each value that is read gives two trace lines: the value as written followed by ", 0, ", then
  // this file line with the resolved addresses. The index in brackets counts within a run of
  // like-named elements, so it goes 0, 1 for <a>, 0, 1 for <b> and 0 for <c>, while the dump lists
  // all five records in one sequence.
  const std::string file = " file '" + path_ + "' sdAddrInfo[";
  EXPECT_EQ(o.traces, " srv-a!7001,srv-b!7002, 0, \n" + file +
                          "0]=198.51.100.7!7001,198.51.100.8!7002, 4, srv-b\n"
                          " srv-a!7003,srv-a!7004, 0, \n" +
                          file +
                          "1]=198.51.100.7!7003,198.51.100.7!7004, 4, srv-a\n"
                          " srv-a!7005,192.0.2.1!7006, 0, \n" +
                          file +
                          "0]=198.51.100.7!7005,192.0.2.1!7006, 4, \n"
                          " 127.0.0.1!7007,localhost!7008, 0, \n" +
                          file +
                          "1]=127.0.0.1!7007,127.0.0.1!7008, 4, localhost\n"
                          " dualhost!7009,dualhost!7010, 0, \n" +
                          file +
                          "0]=192.0.2.13!7009,192.0.2.13!7010, 4, dualhost\n"
                          " \n"
                          "======(DSC: SDServer addresses)==================\n"
                          "    198.51.100.7!7001,198.51.100.8!7002, 4, srv-b\n"
                          "    198.51.100.7!7003,198.51.100.7!7004, 4, srv-a\n"
                          "    198.51.100.7!7005,192.0.2.1!7006, 4, \n"
                          "    127.0.0.1!7007,127.0.0.1!7008, 4, localhost\n"
                          "    192.0.2.13!7009,192.0.2.13!7010, 4, dualhost\n"
                          "=================================================\n"
                          "\n");
}

TEST_F(PrivateResolverTest, Ipv6ProcessResolvesToIpv6AndMapsLoopBack) {
  const Outcome o = readDsc("v6host",
                            "<a>srv6!7001,localhost!7002</a>\n"
                            "<a>127.0.0.1!7003,0:0:0:0:0:0:0:1!7004</a>\n");

  EXPECT_EQ(o.json["result"]["status"], 0) << o.json.dump(2);
  EXPECT_EQ(o.json["records"], Json::array({
                                   record("localhost", 6, "2001:db8::7", 7001, "::1", 7002),
                                   record("", 6, "::1", 7003, "::1", 7004),
                               }));
}

TEST_F(PrivateResolverTest, UnusableNameFailsWith112AndNoException) {
  static const struct {
    const char* name;
    const char* hostName;
    const char* value;
    const char* detail;
  } cases[] = {
      {"first name does not resolve", "v4host", "nosuch!1,127.0.0.1!2",
       "nosuch!1,127.0.0.1!2, 0, "},
      {"second name does not resolve", "v4host", "127.0.0.1!1,nosuch!2",
       "127.0.0.1!1,nosuch!2, 0, nosuch"},
      {"blank after the comma makes a name", "v4host", "127.0.0.1!1, 192.0.2.1!2",
       "127.0.0.1!1, 192.0.2.1!2, 0,  192.0.2.1"},
      {"IPv6-only name, IPv4 process", "v4host", "srv6!1,srv6!2", "srv6!1,srv6!2, 0, "},
      {"IPv4-only name, IPv6 process", "v6host", "srv-a!1,srv-a!2", "srv-a!1,srv-a!2, 0, "},
      {"numeric IPv4, IPv6 process", "v6host", "192.0.2.1!1,192.0.2.2!2",
       "192.0.2.1!1,192.0.2.2!2, 0, "},
  };
  for (const auto& c : cases) {
    // The bad value stands between two good ones, so a count of one record proves both that <ok>
    // was kept and that <after> was not read. The good values use loopback addresses of either
    // version, which lets the same body serve v4host and v6host.
    const Outcome o = readDsc(c.hostName, std::string("<ok>127.0.0.1!5,::1!6</ok>\n<bad>") +
                                              c.value + "</bad>\n<after>::1!7,::1!8</after>\n");

    EXPECT_EQ(o.json["result"]["status"], 112) << c.name;
    EXPECT_EQ(o.json["result"]["params"], Json::array({path_, c.detail})) << c.name;
    EXPECT_EQ(o.json["records"].size(), 1u) << c.name;
    // The failure's trace line is its text form; no dump follows.
    const std::string failure = " " + o.json["result"]["text"].get<std::string>() + "\n";
    // The check is on the end of the trace, so it also covers that nothing, such as a line for
    // <after>, follows the failure.
    EXPECT_TRUE(o.traces.ends_with(" " + std::string(c.value) + ", 0, \n" + failure))
        << c.name << "\n"
        << o.traces;
  }
}

// The process's own host name decides the version: one IPv4 address gives 4 even beside an IPv6
// one, and a sole IPv6 address gives 6. Two IPv4 addresses are settled by single_node mode or, in
// multi_nodes mode, by a PREFERRED_ADDR that matches one of them.
TEST_F(PrivateResolverTest, IpVersionFollowsTheHostsAddressesAndRemotingMode) {
  static const struct {
    const char* name;
    const char* hostName;
    std::optional<std::string> mode;
    std::optional<std::string> preferred;
    int ipVersion;  // 0: not determined
  } cases[] = {
      {"one IPv4 address", "v4host", std::nullopt, std::nullopt, 4},
      {"one IPv6 address", "v6host", "multi_nodes", std::nullopt, 6},
      {"IPv4 preferred over IPv6", "dualhost", "multi_nodes", std::nullopt, 4},
      {"two IPv4 addresses, single node", "twov4", "single_node", std::nullopt, 4},
      {"two IPv4 addresses, preferred one", "twov4", "multi_nodes", "192.0.2.12", 4},
      {"two IPv4 addresses, none preferred", "twov4", "multi_nodes", std::nullopt, 0},
      {"host name that does not resolve", "unlisted", std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const Outcome o = readDsc(c.hostName, "<s>127.0.0.1!1,::1!2</s>\n",
                              {{"QSK_REMOTING_MODE", c.mode}, {"PREFERRED_ADDR", c.preferred}});
    // Without a version even a numeric loopback address is refused, with the first half failing
    // and so no second host name in the detail.
    if (c.ipVersion == 0) {
      EXPECT_EQ(o.json["result"]["status"], 112) << c.name;
      EXPECT_EQ(o.json["result"]["params"], Json::array({path_, "127.0.0.1!1,::1!2, 0, "}))
          << c.name;
      EXPECT_EQ(o.json["records"], Json::array()) << c.name;
    } else {
      const std::string loopBack = c.ipVersion == 4 ? "127.0.0.1" : "::1";
      EXPECT_EQ(o.json["result"]["status"], 0) << c.name;
      EXPECT_EQ(o.json["records"], Json::array({record("", c.ipVersion, loopBack, 1, loopBack, 2)}))
          << c.name;
    }
  }
}

// An undetermined version is an error only once a value needs an address. With no values the read
// succeeds and still writes its dump, header and footer with nothing between them.
TEST_F(PrivateResolverTest, UndeterminedIpVersionStillReadsAFileWithoutValues) {
  const Outcome o = readDsc("unlisted", "<none list=\"true\"/>\n");
  EXPECT_EQ(o.json["result"]["status"], 0) << o.json.dump(2);
  EXPECT_EQ(o.json["records"], Json::array());
  EXPECT_EQ(o.traces,
            " \n======(DSC: SDServer addresses)==================\n"
            "=================================================\n\n");
}

// The fifth value uses ":" for "!", so the read ends with 111 after four records, and the
// well-formed sixth value is not reached.
TEST_F(PrivateResolverTest, FailureStopsTheReadAndKeepsEarlierRecords) {
  const Outcome o = readDsc("v4host",
                            "<a>127.0.0.1!1,127.0.0.1!2</a><a>127.0.0.1!3,127.0.0.1!4</a>\n"
                            "<b>127.0.0.1!5,127.0.0.1!6</b><b>127.0.0.1!7,127.0.0.1!8</b>\n"
                            "<c>127.0.0.1:9,127.0.0.1:10</c><c>127.0.0.1!11,127.0.0.1!12</c>\n");

  EXPECT_EQ(o.json["result"]["status"], 111);
  EXPECT_EQ(o.json["result"]["params"], Json::array({path_, "127.0.0.1:9,127.0.0.1:10"}));
  EXPECT_EQ(o.json["records"].size(), 4u);
  std::vector<std::string> indexes;
  // The iterator keeps a pointer to the regex, so it must be a named object that outlives the
  // loop.
  const std::regex index("sdAddrInfo\\[(\\d+)\\]=");
  for (std::sregex_iterator it(o.traces.begin(), o.traces.end(), index), end; it != end; ++it) {
    indexes.push_back((*it)[1]);
  }
  // The index starts again at 0 for <b>, and the failed <c> value adds no entry.
  EXPECT_EQ(indexes, (std::vector<std::string>{"0", "1", "0", "1"}));
  // The failure text comes straight after the line of the fourth record. Unlike a 112 failure, a
  // malformed value gets no ", 0, " line of its own first.
  EXPECT_TRUE(o.traces.ends_with("127.0.0.1!8, 4, \n " +
                                 o.json["result"]["text"].get<std::string>() + "\n"))
      << o.traces;
}

// One example file must serve both kinds of process, so its expected records differ only in
// version and loopback address.
TEST_F(PrivateResolverTest, ExampleReadsInEitherIpVersion) {
  for (const auto& [hostName, loopBack, ipVersion] :
       {std::tuple{"v4host", "127.0.0.1", 4}, std::tuple{"v6host", "::1", 6}}) {
    // This goes through runAs because the file already exists; readDsc would write one of its own.
    const Outcome o =
        outcomeOf(runAs(hostName, {"--json", "dsc", examplesDirectory() + "/DSC.xml"}));
    EXPECT_EQ(o.json["result"]["status"], 0) << hostName << o.json.dump(2);
    const Json expected = Json::array({
        record("", ipVersion, loopBack, 7001, loopBack, 7002),
        record("", ipVersion, loopBack, 7011, loopBack, 7012),
        record("", ipVersion, loopBack, 7101, loopBack, 7102),
        record("", ipVersion, loopBack, 7201, loopBack, 7202),
    });
    EXPECT_EQ(o.json["records"], expected) << hostName;
  }
}

// The paths that need no address.

// The second line is the 113 result's text form, whose wording is the
// message table's.
TEST(DscTool, NoFileSpecifiedSucceedsWithTwoTraceLines) {
  ProcessOptions options;
  // With "dr" alone each trace line carries its source position, function and process id, unlike
  // the bare lines that "dr:Nf:Np" gives the other tests.
  options.environment = {{"DEBUG_REMOTEBRIDGE", "dr"}};
  const ProcessResult run = runTool({"--json", "dsc"}, options);
  ASSERT_EQ(run.exitCode, 0) << describe(run);
  const Outcome o = outcomeOf(run);
  EXPECT_EQ(o.json["result"]["status"], 0);
  EXPECT_EQ(o.json["records"], Json::array());
  // Line number and process id vary, so they are matched as digits; dots and brackets are escaped
  // to stand for themselves.
  const std::string prefix =
      "\\[dsc_reader\\.cpp:\\d+\\]\\.QSK::Framework::Remoting::DfwConfigReader::read_dsc: "
      "pid\\[\\d+\\] ";
  // regex_match must consume the whole text, so exactly two lines are allowed and a dump would
  // fail the test. The second needs only to contain 113, although the status reported above is 0.
  EXPECT_TRUE(std::regex_match(
      o.traces,
      std::regex(prefix + "No DSC file specified, error ignored\n" + prefix + "[^\n]*113[^\n]*\n")))
      << o.traces;
}

// A path that was given but does not exist is an error, in contrast to no path at all: the tool
// exits with 1 yet still writes its JSON document, with status 102 and the path as the only
// parameter.
TEST(DscTool, MissingFileIsReturnedWithItsTrace) {
  TempDir dir;
  const std::string missing = dir.file("absent.xml");
  ProcessOptions options;
  options.environment = {{"DEBUG_REMOTEBRIDGE", "dr:Nf:Np"}};
  const ProcessResult run = runTool({"--json", "dsc", missing}, options);
  EXPECT_EQ(run.exitCode, 1) << describe(run);
  const Outcome o = outcomeOf(run);
  EXPECT_EQ(o.json["result"]["status"], 102);
  EXPECT_EQ(o.json["result"]["params"], Json::array({missing}));
  // Equality leaves room for this one line only, so no dump follows.
  EXPECT_EQ(o.traces, " Error: " + o.json["result"]["text"].get<std::string>() + "\n");
}

}  // namespace
}  // namespace QSK::Testing
