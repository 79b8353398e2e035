// The location element of every trace line ("[file:line].function: ...",
// shown unless "Nf" is given) names the operation the line belongs to: a read
// or a remoting utility, never a helper step factored out of it. Each read
// and the IP decision run through dfwconfig with every category on and the
// full line format, as a private host whose names resolve from its own
// /etc/hosts (the DSC reads resolve host names).
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/platform_facts.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

const std::string kRemoting = "QSK::Framework::Remoting::";
const std::string kReader = kRemoting + "DfwConfigReader::";
const std::string kIpDecision = kRemoting + "get_ip_version_and_address";

// A trace message (the whole of its first line, as an ECMAScript pattern) of
// the reads `read` ("" for every read), and the function its line names.
struct Site {
  std::string read;
  std::string message;
  std::string function;
};

// Every trace message the component emits, with the operation that emits it.
// Not provoked through the tool: the failed initialisation and the refused
// services of the common road (their lines are in initialize and
// read_config_file themselves) and an unknown exception during the IP
// decision (the pattern of its system-error form covers its text).
const std::vector<Site>& sites() {
  static const std::vector<Site> table = {
      // The common road (cr).
      {"", R"(remoting_file\[.*)", kReader + "set_remoting_file"},
      {"", R"(config_name\[.*)", kReader + "read_config_file"},
      {"", R"((set_remoting_file|loadFromFile) failed, config_name\[.*)",
       kReader + "read_config_file"},
      // read_rsm (rr) and the opening line of print_rsm (rr and tr).
      {"rsm", R"(RSM(\.\w+)+=.*)", kReader + "read_rsm"},
      {"rsm", R"(RSM(\.\w+)+\[\d+\]=.*)", kReader + "read_rsm"},
      {"rsm", R"(RSMGroup full name\[.*\])", kReader + "read_rsm"},
      {"rsm", "No RSM file specified", kReader + "read_rsm"},
      {"rsm", R"(Error in .*, rstat\[.*\])", kReader + "read_rsm"},
      {"rsm", "", kReader + "print_rsm"},
      {"rsm", R"(sa_string\[.*\])", kRemoting + "service_attribute_to_string"},
      // read_ncc (nr).
      {"ncc", R"(entry\[.*\] names no node class, skipped)", kReader + "read_ncc"},
      {"ncc", "No NCC file specified", kReader + "read_ncc"},
      {"ncc", R"(Error in .*, rstat\[.*\])", kReader + "read_ncc"},
      // read_sdc (cr for the variables, sr for the dump).
      {"sdc", R"(variable\[.*\]=value\[.*\])", kReader + "read_sdc"},
      {"sdc", R"(======\(SDC: RKServer path info\)=+)", kReader + "read_sdc"},
      // read_dsc (dr); its dump begins with a line break.
      {"dsc", "No DSC file specified, error ignored", kReader + "read_dsc"},
      {"dsc", R"(DfwConfigReaderErrors\(\d+\): .*)", kReader + "read_dsc"},
      {"dsc", R"(Error: DfwConfigReaderErrors\(\d+\): .*)", kReader + "read_dsc"},
      {"dsc", R"(\S+!\d+,\S+!\d+, \d+, \S*)", kReader + "read_dsc"},
      {"dsc", R"(file '.*' sdAddrInfo\[\d+\]=.*)", kReader + "read_dsc"},
      {"dsc", "", kReader + "read_dsc"},
      // The IP decision and the remoting mode (UT).
      {"", "Start figuring out my IP address", kIpDecision},
      {"", R"(\S+ v[46] live found)", kIpDecision},
      {"", R"(\S+ v[46]_loop_back found)", kIpDecision},
      {"", R"(\S+ skipping because % is in address)", kIpDecision},
      {"", R"(Failed to get IP address:.*)", kIpDecision},
      {"", R"(Using IPv[46] for communication\.)", kIpDecision},
      {"", R"(This computer supports both IPv4 and IPv6\. Picking IPv4 for communication\.)",
       kIpDecision},
      {"", R"(Using IPv[46] loop-back only for communication\.)", kIpDecision},
      // Said by the decision, then again by get_ip_version.
      {"", R"(Error! IP version could not be figured out\.)", kIpDecision},
      {"", R"(Error! IP version could not be figured out\.)", kRemoting + "get_ip_version"},
      {"", R"(Application set to single_node mode\. Returning loop-back address \S+)", kIpDecision},
      {"", R"(Application set to multi_nodes mode\. Calculating live IP address)", kIpDecision},
      {"", R"(Multiple IPv[46] addresses found\. Checking them against PREFERRED_ADDR)",
       kIpDecision},
      {"", R"(Error! PREFERRED_ADDR not set\. Application cannot proceed)", kIpDecision},
      {"",
       R"(Error! PREFERRED_ADDR did not match any IP addresses assigned to this computer\. )"
       R"(Application cannot proceed\.)",
       kIpDecision},
      {"", R"(\S+ successfully matched to PREFERRED_ADDR)", kIpDecision},
      {"", R"(Using \S+ as my IP address)", kIpDecision},
      {"", R"(Returning remoting_mode=\d)", kRemoting + "get_remoting_mode"},
      {"", R"(QSK_REMOTING_MODE not found\. Setting mode to single_node)",
       kRemoting + "get_remoting_mode"},
      {"", R"(QSK_REMOTING_MODE=\w+\. Setting mode to (single_node|multi_nodes))",
       kRemoting + "get_remoting_mode"},
      {"", R"(QSK_REMOTING_MODE=.*\. This is an invalid value! Setting mode to single_node)",
       kRemoting + "get_remoting_mode"},
  };
  return table;
}

constexpr const char* kHosts =
    "127.0.0.1 localhost\n"
    "::1 localhost\n"
    "192.0.2.10 v4host\n"
    "192.0.2.11 twov4\n"
    "192.0.2.12 twov4\n"
    "2001:db8::10 v6host\n"
    "192.0.2.13 dualhost\n"
    "192.0.2.14 dualhost\n"
    "2001:db8::13 dualhost\n"
    "127.0.0.1 loopback-both\n"
    "::1 loopback-both\n"
    "::1 loopback-v6\n";

// A trace line of the full format: "[file:line].function: pid[n] message",
// behind the indent of the dump it is part of, if any.
const std::regex kTraceLine(R"(^ *\[[^\]]*:\d+\]\.(.+?): pid\[\d+\] (.*)$)");

TEST(TraceLocation, EveryTraceLineNamesTheOperationItBelongsTo) {
  std::string reason;
  if (!privateHostsUsable(reason)) GTEST_SKIP() << "no private host can be made here: " << reason;

  TempDir dir;
  const std::string rsm = dir.write(
      "RSM.xml",
      configuration("  <RSM>\n"
                    "    <local><services>svcA</services><services>svc*</services></local>\n"
                    "    <remote><services>svcB</services></remote>\n"
                    "    <fast><services>svcC</services></fast>\n"
                    "  </RSM>\n"));
  const std::string ncc = dir.write(
      "NCC.xml", configuration("  <stray>1</stray>\n"
                               "  <node_classes><big><max_processes type=\"int\">8</max_processes>"
                               "<description>Big</description></big></node_classes>\n"));
  const std::string sdc =
      dir.write("SDC.xml", configuration("  <RKServerPath>/srv/rk</RKServerPath>\n"));
  const std::string dsc =
      dir.write("DSC.xml", configuration("  <sd><a>127.0.0.1!7001,localhost!7002</a></sd>\n"));
  const std::string broken = dir.write("broken.xml", "<configuration><RSM>");
  const std::string missing = dir.path() + "/missing.xml";
  const std::string scopedHost = std::string("fe80::1") + platformFacts().loopbackScope;

  using Environment = std::map<std::string, std::optional<std::string>>;
  const struct {
    std::string read;
    std::vector<std::string> files;
    std::string hostName;
    Environment environment;
  } runs[] = {
      {"rsm", {rsm, missing, broken}, "v4host", {}},
      {"rsm", {}, "v4host", {}},
      {"ncc", {ncc, missing}, "v4host", {}},
      {"ncc", {}, "v4host", {}},
      {"sdc", {sdc}, "v4host", {}},
      {"dsc", {}, "v4host", {}},
      {"dsc", {dsc, missing}, "v4host", {{"QSK_REMOTING_MODE", "multi_nodes"}}},
      {"dsc", {dsc}, "v4host", {}},
      // The decision fails at both reads; the second asks the stored mode.
      {"dsc", {dsc, dsc}, "twov4", {{"QSK_REMOTING_MODE", "multi_nodes"}}},
      {"dsc",
       {dsc},
       "dualhost",
       {{"QSK_REMOTING_MODE", "multi_nodes"}, {"PREFERRED_ADDR", "192.0.2.14"}}},
      {"dsc",
       {dsc},
       "dualhost",
       {{"QSK_REMOTING_MODE", "multi_nodes"}, {"PREFERRED_ADDR", "198.51.100.1"}}},
      {"dsc", {dsc}, "v6host", {{"QSK_REMOTING_MODE", "no_such_mode"}}},
      {"dsc", {dsc}, "loopback-both", {}},
      {"dsc", {dsc}, "loopback-v6", {}},
      {"dsc", {dsc}, scopedHost, {}},
      {"dsc", {dsc}, "not-in-hosts", {}},
  };

  std::vector<bool> seen(sites().size(), false);
  for (const auto& run : runs) {
    std::vector<std::string> args{run.read};
    args.insert(args.end(), run.files.begin(), run.files.end());
    ProcessOptions options;
    options.environment = run.environment;
    options.environment["DEBUG_REMOTEBRIDGE"] = "cr:rr:tr:dr:sr:nr:UT";
    const ProcessResult result = runToolAsPrivateHost(args, {run.hostName, kHosts}, options);
    const std::string where = run.read + " as " + run.hostName;
    ASSERT_LT(result.exitCode, 5) << where << "\n" << describe(result);

    std::istringstream out(result.out);
    std::size_t traced = 0;
    for (std::string line; std::getline(out, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::smatch parts;
      if (!std::regex_match(line, parts, kTraceLine)) continue;  // a dump or the tool's own
      ++traced;
      const std::string function = parts[1];
      const std::string message = parts[2];
      std::set<std::string> expected;
      for (std::size_t i = 0; i < sites().size(); ++i) {
        const Site& site = sites()[i];
        if ((site.read.empty() || site.read == run.read) &&
            std::regex_match(message, std::regex(site.message))) {
          expected.insert(site.function);
          if (site.function == function) seen[i] = true;
        }
      }
      EXPECT_FALSE(expected.empty()) << where << ": a message that no site describes: " << line;
      EXPECT_TRUE(expected.empty() || expected.count(function) == 1)
          << where << ": " << line << "\n  names " << function << ", expected "
          << *expected.begin();
    }
    EXPECT_GT(traced, 0u) << where << "\n" << describe(result);
  }
  for (std::size_t i = 0; i < sites().size(); ++i) {
    EXPECT_TRUE(seen[i]) << "no run gave \"" << sites()[i].message << "\" of "
                         << sites()[i].function;
  }
}

}  // namespace
}  // namespace QSK::Testing
