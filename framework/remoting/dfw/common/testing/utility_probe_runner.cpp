#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace QSK::Framework::Remoting::Testing {
namespace {

const char* const kVariables[] = {"DEBUG_REMOTEBRIDGE", "QSK_REMOTING_MODE", "PREFERRED_ADDR"};

// Sets the host name, puts the two files in place and runs the rest of the
// arguments. A failing set-up step exits with 97 and says so.
const char* const kHostScript =
    "printf %s \"$1\" > /proc/sys/kernel/hostname && mount --bind \"$2\" /etc/hosts && "
    "mount --bind \"$3\" /etc/nsswitch.conf || { echo 'namespace set-up failed' >&2; exit 97; }; "
    "shift 3; export QSK_PROBE_PRIVATE_UTS=1; exec \"$@\"";

QSK::Testing::ProcessOptions options(const ProbeEnvironment& environment) {
  QSK::Testing::ProcessOptions result;
  for (const char* name : kVariables) result.environment[name] = std::nullopt;
  for (const auto& [name, value] : environment) result.environment[name] = value;
  return result;
}

std::string probePath() { return QSK::Testing::buildBinDirectory() + "/utility_probe"; }

QSK::Testing::ProcessResult runAsHost(const std::string& hostName, const std::string& hosts,
                                      const std::vector<std::string>& command,
                                      const ProbeEnvironment& environment) {
  const QSK::Testing::TempDir files;
  std::vector<std::string> argv = {"/usr/bin/unshare",
                                   "--uts",
                                   "--mount",
                                   "/bin/sh",
                                   "-c",
                                   kHostScript,
                                   "sh",
                                   hostName,
                                   files.write("hosts", hosts),
                                   files.write("nsswitch.conf", "hosts: files\n")};
  argv.insert(argv.end(), command.begin(), command.end());
  return QSK::Testing::runProcess(argv, options(environment));
}

bool isAddressLine(const std::string& message) {
  const auto endsWith = [&message](const std::string& tail) {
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

bool hostNamespacesUsable(std::string& reason) {
  static std::once_flag asked;
  static std::string why;
  std::call_once(asked, [] {
    try {
      const auto result = runAsHost("qsk-namespace-check", "", {"/bin/true"}, {});
      if (result.exitCode != 0) {
        why = "private UTS and mount namespaces are not permitted here (unshare exit status " +
              std::to_string(result.exitCode) + ": " + result.err + ")";
      }
    } catch (const std::exception& error) {
      why = std::string("cannot run unshare: ") + error.what();
    }
  });
  reason = why;
  return why.empty();
}

QSK::Testing::ProcessResult runProbeAsHost(const std::string& hostName, const std::string& hosts,
                                           const std::vector<std::string>& steps,
                                           const ProbeEnvironment& environment) {
  std::vector<std::string> command = {probePath()};
  command.insert(command.end(), steps.begin(), steps.end());
  return runAsHost(hostName, hosts, command, environment);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::vector<std::string> sortAddressRuns(std::vector<std::string> result) {
  for (auto run = result.begin(); run != result.end();) {
    if (!isAddressLine(*run)) {
      ++run;
      continue;
    }
    const auto end = std::find_if_not(run, result.end(), isAddressLine);
    std::sort(run, end);
    run = end;
  }
  return result;
}

std::vector<std::string> messages(const std::string& out) {
  std::vector<std::string> result = lines(out);
  for (auto& line : result) {
    if (!line.empty() && line.front() == ' ') line.erase(0, 1);
  }
  return sortAddressRuns(std::move(result));
}

}  // namespace QSK::Framework::Remoting::Testing
