/*
 * Builds the argument vector and child environment for a dfwconfig run, starts the process and
 * recognises a usage error in its result. Direct runs and private-host runs both go through
 * toolCommand first, which edits the options in place, so it must come before the options are
 * handed on.
 */
#include "tests/tool/tool_runner.h"

#include <utility>

namespace QSK::Testing {
namespace {

// The command line and environment of one run of `tool`.
std::vector<std::string> toolCommand(const std::string& tool, const std::vector<std::string>& args,
                                     ProcessOptions& options) {
  for (const char* variable :
       {"DEBUG_REMOTEBRIDGE", "QSK_REMOTING_MODE", "PREFERRED_ADDR", "RemotingSMConfigFile",
        "RemotingDSConfigFile", "RemotingSDConfigFile", "RemotingNCConfigFile", "Resource"}) {
    // try_emplace keeps an entry the test has set, such as QSK_REMOTING_MODE=multi_nodes; an
    // absent key gets nullopt, which removes the variable so that the surrounding shell cannot
    // sway the run.
    options.environment.try_emplace(variable, std::nullopt);
  }
  std::vector<std::string> argv{tool};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

std::string toolPath() { return buildProgram("dfwconfig"); }

ProcessResult runTool(const std::vector<std::string>& args, ProcessOptions options) {
  return runToolAt(toolPath(), args, std::move(options));
}

ProcessResult runToolAt(const std::string& tool, const std::vector<std::string>& args,
                        ProcessOptions options) {
  const std::vector<std::string> argv = toolCommand(tool, args, options);
  return runProcess(argv, options);
}

ProcessResult runToolAsPrivateHost(const std::vector<std::string>& args, const PrivateHost& host,
                                   ProcessOptions options) {
  const std::vector<std::string> argv = toolCommand(toolPath(), args, options);
  return runAsPrivateHost(argv, host, options);
}

::testing::AssertionResult isBadUsage(const ProcessResult& r, const std::string& message) {
  // The message may stand anywhere in standard error, but even one byte on standard output fails
  // the check.
  if (r.exitCode == 2 && r.out.empty() && r.err.find(message) != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "not bad usage with \"" << message << "\" on standard error:\n"
         << describe(r);
}

std::string examplesDirectory() { return std::string(QSK_SOURCE_DIR) + "/examples"; }

}  // namespace QSK::Testing
