#include "tests/hardening/hardening_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <mutex>

#include "tools/dfwconfig/operations.h"

namespace QSK::Testing::Hardening {
namespace {

// Marks a process started by runAsPrivateHost.
constexpr const char* kPrivateHostVariable = "QSK_HARDENING_PRIVATE_HOST";

// Names the host, puts its files in place and runs the rest of the
// arguments; a failed set-up step exits with 97 and says so.
constexpr const char* kHostScript =
    "printf %s \"$1\" > /proc/sys/kernel/hostname && mount --bind \"$2\" /etc/hosts && "
    "mount --bind \"$3\" /etc/nsswitch.conf || { echo 'namespace set-up failed' >&2; exit 97; }; "
    "shift 3; exec \"$@\"";

}  // namespace

ProcessResult runGuarded(const std::vector<std::string>& argv, const ProcessOptions& options,
                         int seconds) {
  std::vector<std::string> guarded = {"/usr/bin/timeout", "--signal=KILL", std::to_string(seconds)};
  guarded.insert(guarded.end(), argv.begin(), argv.end());
  return runProcess(guarded, options);
}

ProcessResult runAsPrivateHost(const std::vector<std::string>& command, const PrivateHost& host,
                               const ProcessOptions& options, int seconds) {
  const TempDir files;
  std::vector<std::string> argv = {"/usr/bin/unshare",
                                   "--uts",
                                   "--mount",
                                   "/bin/sh",
                                   "-c",
                                   kHostScript,
                                   "sh",
                                   host.name,
                                   files.write("hosts", host.hosts),
                                   files.write("nsswitch.conf", "hosts: files\n")};
  argv.insert(argv.end(), command.begin(), command.end());
  ProcessOptions marked = options;
  marked.environment[kPrivateHostVariable] = "1";
  return runGuarded(argv, marked, seconds);
}

bool privateHostsUsable(std::string& reason) {
  static std::once_flag asked;
  static std::string why;
  std::call_once(asked, [] {
    try {
      const ProcessResult probe = runAsPrivateHost({"/bin/true"}, PrivateHost());
      if (probe.exitCode != 0) {
        why = "private UTS and mount namespaces are not permitted here (exit " +
              std::to_string(probe.exitCode) + ": " + probe.err + ")";
      }
    } catch (const std::exception& error) {
      why = std::string("cannot run unshare: ") + error.what();
    }
  });
  reason = why;
  return why.empty();
}

bool inPrivateHost() { return std::getenv(kPrivateHostVariable) != nullptr; }

ProcessResult runSelfAsPrivateHost(const PrivateHost& host, const ProcessOptions& options,
                                   int seconds) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  return runAsPrivateHost({QSK_HARDENING_SELF, filter}, host, options, seconds);
}

bool reranAsPrivateHost(int seconds) {
  if (inPrivateHost()) return false;
  std::string reason;
  if (!privateHostsUsable(reason)) {
    [&reason] { GTEST_SKIP() << reason; }();
    return true;
  }
  const ProcessResult child = runSelfAsPrivateHost(PrivateHost(), ProcessOptions(), seconds);
  EXPECT_EQ(child.exitCode, 0) << "the test as a private host: " << describe(child);
  return true;
}

std::string describe(const ProcessResult& result) {
  std::string text = "exit " + std::to_string(result.exitCode);
  if (result.exitCode == kKilledStatus) text += " (killed: still running after its time limit)";
  return text + "\nstdout:\n" + result.out + "\nstderr:\n" + result.err;
}

Json readAsJson(QSK::Framework::Remoting::QSKIDfwConfigReaderInterface& reader,
                const std::string& command, const std::string& file) {
  const QSK::Tools::DfwConfig::Operation* operation = QSK::Tools::DfwConfig::findOperation(command);
  EXPECT_NE(operation, nullptr) << command;
  if (operation == nullptr) return Json();
  return QSK::Tools::DfwConfig::outcomeToJson(operation->read(*operation, reader, file));
}

}  // namespace QSK::Testing::Hardening
