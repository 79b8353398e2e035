// Child processes with captured output, for the test suites (the product
// never starts one). One implementation per operating system, like the
// product's platform layer.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QSK::Testing {

struct ProcessOptions {
  // Variables set in (or, with no value, removed from) the child's
  // environment, which otherwise is this process's.
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDirectory;  // empty: this process's
  std::string input;             // written to the child's standard input
  // > 0: the child is killed after that long (runProcess and the test
  // helpers scale it by PlatformFacts::guardScale under wine; runChild takes
  // it as it is).
  int timeoutSeconds = 0;
  // Where the child's standard output goes: captured in ProcessResult::out, or
  // (leaving `out` empty) a full device (POSIX only: /dev/full), closed, or a
  // pipe whose reading end is closed before the child starts. On POSIX
  // systems the child inherits SIGPIPE ignored.
  enum class Output { kCaptured, kFullDevice, kClosed, kBrokenPipe };
  Output output = Output::kCaptured;
  // Standard error closed instead of captured (`err` stays empty).
  bool errorClosed = false;
  // Standard input closed instead of fed with `input`.
  bool inputClosed = false;
};

struct ProcessResult {
  int exitCode = -1;  // the exit status; 128 + signal number when killed
  std::string out;    // line ends as "\n" on every system
  std::string err;
};

// Runs `argv` (argv[0] is a path) and waits for it, feeding its standard input
// and draining both outputs together. A child killed for its timeout reads as
// killed by SIGKILL (137). Throws std::runtime_error when it cannot be
// started. Under wine a Linux program (/usr/bin/xmllint, say) runs on the
// Linux side through runHostSystemProgram, its arguments that are Windows
// paths ("C:\\...") and its working directory given as Linux paths.
ProcessResult runChild(const std::vector<std::string>& argv, const ProcessOptions& options);

// Programs of the machine the suite runs on. Under wine a Windows program can
// start the Linux programs around it (unshare, for one) only detached; these
// let it run one all the same. On a native system they are runChild and the
// path itself.

// True when programs of the host system can be run (always on POSIX; under
// wine only).
bool hostSystemReachable();
// The host system's name for `path` (the Unix path of a Windows path under
// wine); empty when there is none.
std::string hostSystemPath(const std::string& path);
// Runs the host-system program `argv` (host paths) as runChild does; the
// working directory and the environment entries are given to it as they
// stand.
ProcessResult runHostSystemProgram(const std::vector<std::string>& argv,
                                   const ProcessOptions& options);

}  // namespace QSK::Testing
