// Runs the built dfwconfig as a user would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace QSK::Testing {

// The dfwconfig of this build tree.
std::string toolPath();
// Runs dfwconfig with `args`; DEBUG_REMOTEBRIDGE, QSK_REMOTING_MODE,
// PREFERRED_ADDR and the framework environment keys (RemotingSMConfigFile,
// RemotingDSConfigFile, RemotingSDConfigFile, RemotingNCConfigFile, Resource)
// are removed from the child's environment unless `options` sets them.
ProcessResult runTool(const std::vector<std::string>& args, ProcessOptions options = {});
// The same with the dfwconfig at `tool`, for instance an installed one.
ProcessResult runToolAt(const std::string& tool, const std::vector<std::string>& args,
                        ProcessOptions options = {});
// runTool in a private host of the test's making (see runAsPrivateHost).
// REQUIRES: privateHostsUsable().
ProcessResult runToolAsPrivateHost(const std::vector<std::string>& args, const PrivateHost& host,
                                   ProcessOptions options = {});
// Success when `r` is bad usage: exit status 2, nothing on standard output
// and `message` within standard error.
::testing::AssertionResult isBadUsage(const ProcessResult& r, const std::string& message);
// The examples/ folder of the source tree.
std::string examplesDirectory();

}  // namespace QSK::Testing
