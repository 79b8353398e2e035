// Helpers of the test suites: temporary directories with real files, and
// child processes run with their own environment and captured output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/platform/child_process.h"

namespace QSK::Testing {

// A fresh directory in the system's temporary directory ($TMPDIR or /tmp; the
// Temp folder on Windows), removed with its content when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string file(const std::string& relative) const;
  // Writes `content` to `relative` (creating directories on the way) and
  // returns the absolute path.
  std::string write(const std::string& relative, const std::string& content) const;
  // Makes the directory `relative` and returns its absolute path.
  std::string makeDir(const std::string& relative) const;

 private:
  std::string path_;
};

// Runs `argv` (argv[0] is a path) and waits for it; a timeout in `options`
// is scaled by PlatformFacts::guardScale.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// As runProcess with a timeout of `seconds` (a hang then fails the test
// instead of stalling the suite); a killed child exits with 137.
ProcessResult runGuarded(const std::vector<std::string>& argv, const ProcessOptions& options = {},
                         int seconds = 20);
// Exit status and both outputs, for failure messages.
std::string describe(const ProcessResult& result);

// `text` split into lines, without their line ends.
std::vector<std::string> splitLines(const std::string& text);
// `text` split at blanks, empty pieces dropped.
std::vector<std::string> splitWords(const std::string& text);

// A host of a test's making: private UTS and mount namespaces with their own
// host name, an /etc/hosts holding `hosts` and an /etc/nsswitch.conf of
// "hosts: files", so that names resolve from that file alone and nothing is
// asked of the network (nor of a running nscd, which would ask it).
struct PrivateHost {
  std::string name = "qsk-private-host";
  std::string hosts = "127.0.0.1 localhost\n192.0.2.7 qsk-private-host\n";
};
// Runs `command` as `host`, killed after `seconds`. The host name is written
// to /proc/sys/kernel/hostname, which also takes names that the hostname
// command refuses (a scoped address, for one). A failed set-up step exits
// with 97 and says so on standard error. REQUIRES: privateHostsUsable().
ProcessResult runAsPrivateHost(const std::vector<std::string>& command, const PrivateHost& host,
                               const ProcessOptions& options = {}, int seconds = 20);
// True when private hosts can be made here; otherwise false with the reason
// (unshare missing or not permitted). Asks once per process.
bool privateHostsUsable(std::string& reason);

// Runs a program of the machine the suite is built on (Linux, also when the
// suite runs under wine), given with that machine's paths (hostPath).
ProcessResult runHostProgram(const std::vector<std::string>& argv,
                             const ProcessOptions& options = {});
// The build machine's name for `path` (the Unix path of a Windows path under
// wine).
std::string hostPath(const std::string& path);
// `directory` as the system reports it when it is the working directory
// (Windows writes "\" for every separator).
std::string asWorkingDirectory(const std::string& directory);

// The directory of the running test executable.
std::string executableDirectory();
// The build tree's bin/ and library directories (lib/<multiarch>/ where the
// toolchain has one), laid out as in an installed tree.
std::string buildBinDirectory();
std::string buildLibDirectory();
// The component library of the build tree, where the tool looks for it.
std::string buildComponent();
// The program `base` of the build tree's bin/ (with the system's suffix).
std::string buildProgram(const std::string& base);
// The shared library `base` of the build tree (lib/ on Linux, bin/ beside
// the programs on Windows).
std::string buildSharedLibrary(const std::string& base);

std::string readFile(const std::string& path);
// The text of `relative`, a file of the source tree's tests/ (test data).
std::string testData(const std::string& relative);
// `text` with every `from` made `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
// A configuration file of `body` (lines inside the document element), with
// the XML declaration.
std::string configuration(const std::string& body);

}  // namespace QSK::Testing
