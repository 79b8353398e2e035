// Runs utility_probe (built beside the test executable) with an environment
// of the test's choosing, optionally as a host of the test's making: a
// private UTS and mount namespace with its own host name, /etc/hosts and
// "hosts: files", so that names resolve from that file alone and nothing is
// asked of the network.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting::Testing {

// Variables set in (or, with no value, removed from) the probe's
// environment. DEBUG_REMOTEBRIDGE, QSK_REMOTING_MODE and PREFERRED_ADDR are
// removed unless given here.
using ProbeEnvironment = std::map<std::string, std::optional<std::string>>;

QSK::Testing::ProcessResult runProbe(const std::vector<std::string>& steps,
                                     const ProbeEnvironment& environment,
                                     const std::string& workingDirectory = "");

// True when runProbeAsHost can work here; otherwise false with the reason.
// Asks once per test process.
bool hostNamespacesUsable(std::string& reason);

// The probe in a private namespace whose host name is `hostName` and whose
// /etc/hosts holds `hosts`. REQUIRES: hostNamespacesUsable().
QSK::Testing::ProcessResult runProbeAsHost(const std::string& hostName, const std::string& hosts,
                                           const std::vector<std::string>& steps,
                                           const ProbeEnvironment& environment);

// `unsorted` with each run of lines about single resolved addresses
// (" found", " skipping ...") sorted: their order is the system resolver's.
std::vector<std::string> sortAddressRuns(std::vector<std::string> unsorted);

// The messages of trace output written with "Nf:Np" (each line a blank and
// the message), through sortAddressRuns.
std::vector<std::string> messages(const std::string& out);

}  // namespace QSK::Framework::Remoting::Testing
