/*
 * Builds the argument list and environment for one run of the probe program, starts it directly or
 * as a private host, and turns its output into lines a test can compare. Both ways of running take
 * their environment from options(), so inherited trace and mode settings reach the probe only when
 * a test passes them. messages() is applied to the output afterwards and ends in sortAddressRuns.
 */
#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"

#include <algorithm>
#include <utility>

namespace QSK::Framework::Remoting::Testing {
namespace {

const char* const kVariables[] = {"DEBUG_REMOTEBRIDGE", "QSK_REMOTING_MODE", "PREFERRED_ADDR"};

QSK::Testing::ProcessOptions options(const ProbeEnvironment& environment) {
  QSK::Testing::ProcessOptions result;
  // Removals go in first and the caller's entries second, so a given value replaces the nullopt;
  // in the other order a test's own DEBUG_REMOTEBRIDGE would be removed.
  for (const char* name : kVariables) result.environment[name] = std::nullopt;
  for (const auto& [name, value] : environment) result.environment[name] = value;
  return result;
}

std::string probePath() { return QSK::Testing::buildProgram("utility_probe"); }

bool isAddressLine(const std::string& message) {
  const auto endsWith = [&message](const std::string& tail) {
    // The size test comes first because the subtraction below is unsigned and would wrap for a
    // message shorter than the tail.
    return message.size() >= tail.size() &&
           message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith(" found") || endsWith(" skipping because % is in address");
}

}  // namespace

QSK::Testing::ProcessResult runProbe(const std::vector<std::string>& steps,
                                     const ProbeEnvironment& environment,
                                     const std::string& workingDirectory) {
  std::vector<std::string> argv = {probePath()};
  argv.insert(argv.end(), steps.begin(), steps.end());
  QSK::Testing::ProcessOptions processOptions = options(environment);
  processOptions.workingDirectory = workingDirectory;
  return QSK::Testing::runProcess(argv, processOptions);
}

bool hostNamespacesUsable(std::string& reason) { return QSK::Testing::privateHostsUsable(reason); }

QSK::Testing::ProcessResult runProbeAsHost(const std::string& hostName, const std::string& hosts,
                                           const std::vector<std::string>& steps,
                                           const ProbeEnvironment& environment) {
  std::vector<std::string> command = {probePath()};
  command.insert(command.end(), steps.begin(), steps.end());
  // The probe renames its host only where this says it runs as one.
  QSK::Testing::ProcessOptions processOptions = options(environment);
  // Assigned after options(), so it wins over an entry of the same name in `environment`.
  processOptions.environment.insert_or_assign("QSK_PROBE_PRIVATE_UTS", std::string("1"));
  return QSK::Testing::runAsPrivateHost(command, {hostName, hosts}, processOptions, 60);
}

std::vector<std::string> sortAddressRuns(std::vector<std::string> unsorted) {
  for (auto run = unsorted.begin(); run != unsorted.end();) {
    if (!isAddressLine(*run)) {
      ++run;
      continue;
    }
    // `run` is itself an address line, so `end` lies at least one further and the loop advances.
    // {"b found", "a found", "x", "c found"} becomes {"a found", "b found", "x", "c found"}: no
    // line crosses "x".
    const auto end = std::find_if_not(run, unsorted.end(), isAddressLine);
    std::sort(run, end);
    run = end;
  }
  return unsorted;
}

std::vector<std::string> messages(const std::string& out) {
  std::vector<std::string> result = QSK::Testing::splitLines(out);
  for (auto& line : result) {
    // Just one blank goes, so a message's own indentation survives: "  x" becomes " x".
    if (!line.empty() && line.front() == ' ') line.erase(0, 1);
  }
  return sortAddressRuns(std::move(result));
}

}  // namespace QSK::Framework::Remoting::Testing
