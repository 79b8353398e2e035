// Helpers of the hardening suites: processes run with a time limit, a test
// run again in a process of its own as a private host (its own host name and
// /etc/hosts, so that name resolution asks nothing of the network), and reads
// on a reader object in-process that give the tool's JSON document.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "tests/support/test_support.h"

namespace QSK::Testing::Hardening {

// The JSON documents of dfwconfig, as parsed.
using Json = nlohmann::ordered_json;

// The reads in the order of `dfwconfig check`, with their example files.
struct ExampleRead {
  const char* command;  // "rsm", "dsc", "sdc", "ncc"
  const char* file;     // in examples/
};
inline constexpr ExampleRead kExampleReads[] = {
    {"rsm", "RSM.xml"}, {"dsc", "DSC.xml"}, {"sdc", "SDC.xml"}, {"ncc", "NCC.xml"}};

// A process still running after this many seconds is killed: a hang fails
// the test instead of stalling the suite.
inline constexpr int kGuardSeconds = 20;
// The exit status of a killed process (128 + SIGKILL).
inline constexpr int kKilledStatus = 137;

// True in a process that runSelfAsPrivateHost started.
bool inPrivateHost();
// Runs the current test alone in a new process of this test binary, as
// `host`, with `options`, killed after `seconds`. REQUIRES:
// privateHostsUsable().
ProcessResult runSelfAsPrivateHost(const PrivateHost& host = {}, const ProcessOptions& options = {},
                                   int seconds = kGuardSeconds);
// For a test whose body must run as a private host: true when that has been
// done elsewhere and the caller is to return (the body ran in a new process
// through runSelfAsPrivateHost and its outcome became this test's, or the
// test was skipped because private namespaces are not permitted here); false
// in that new process, where the body runs.
bool reranAsPrivateHost(int seconds = kGuardSeconds);

// The document that `dfwconfig --json <command> <file>` prints, made from a
// read on `reader` in this process. Exceptions of the read pass.
Json readAsJson(QSK::Framework::Remoting::QSKIDfwConfigReaderInterface& reader,
                const std::string& command, const std::string& file);

}  // namespace QSK::Testing::Hardening
