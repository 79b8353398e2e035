#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace QSK::Testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qsk-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& content) const {
  const fs::path target = file(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + target.string());
  return target.string();
}

std::string TempDir::makeDir(const std::string& relative) const {
  fs::create_directories(file(relative));
  return file(relative);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : options.environment) {
    if (value) {
      env[key] = *value;
    } else {
      env.erase(key);
    }
  }
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  int inPipe[2], outPipe[2], errPipe[2];
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  int brokenPipe[2] = {-1, -1};
  switch (options.output) {
    case ProcessOptions::Output::kCaptured:
      posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
      break;
    case ProcessOptions::Output::kFullDevice:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case ProcessOptions::Output::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case ProcessOptions::Output::kBrokenPipe:
      if (::pipe2(brokenPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      ::close(brokenPipe[0]);
      posix_spawn_file_actions_adddup2(&actions, brokenPipe[1], 1);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  if (!options.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  // A child that closes its input makes the write below fail rather than
  // raise a signal here. Set before the first child starts, so that every
  // child inherits the same disposition.
  ::signal(SIGPIPE, SIG_IGN);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (brokenPipe[1] >= 0) ::close(brokenPipe[1]);
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (spawned != 0) {
    ::close(inPipe[1]);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
  }

  // Feed standard input and drain both outputs together, so that a child
  // writing much to either never blocks.
  ProcessResult result;
  std::size_t inputDone = 0;
  int inFd = inPipe[1];
  if (options.input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0 || fds[2].fd >= 0) {
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t put =
          ::write(fds[2].fd, options.input.data() + inputDone, options.input.size() - inputDone);
      if (put > 0) inputDone += static_cast<std::size_t>(put);
      if (put < 0 || inputDone == options.input.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ProcessResult runGuarded(const std::vector<std::string>& argv, const ProcessOptions& options,
                         int seconds) {
  std::vector<std::string> guarded = {"/usr/bin/timeout", "--signal=KILL", std::to_string(seconds)};
  guarded.insert(guarded.end(), argv.begin(), argv.end());
  return runProcess(guarded, options);
}

std::string describe(const ProcessResult& result) {
  return "exit " + std::to_string(result.exitCode) + "\nstdout:\n" + result.out + "\nstderr:\n" +
         result.err;
}

namespace {

// Names the host, puts its files in place and runs the rest of the
// arguments.
constexpr const char* kPrivateHostScript =
    "printf %s \"$1\" > /proc/sys/kernel/hostname && mount --bind \"$2\" /etc/hosts && "
    "mount --bind \"$3\" /etc/nsswitch.conf || { echo 'namespace set-up failed' >&2; exit 97; }; "
    "shift 3; exec \"$@\"";

}  // namespace

ProcessResult runAsPrivateHost(const std::vector<std::string>& command, const PrivateHost& host,
                               const ProcessOptions& options, int seconds) {
  const TempDir files;
  std::vector<std::string> argv = {"/usr/bin/unshare",
                                   "--uts",
                                   "--mount",
                                   "/bin/sh",
                                   "-c",
                                   kPrivateHostScript,
                                   "sh",
                                   host.name,
                                   files.write("hosts", host.hosts),
                                   files.write("nsswitch.conf", "hosts: files\n")};
  argv.insert(argv.end(), command.begin(), command.end());
  return runGuarded(argv, options, seconds);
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

std::string executableDirectory() {
  return fs::read_symlink("/proc/self/exe").parent_path().string();
}

std::string buildBinDirectory() { return executableDirectory(); }

std::string buildLibDirectory() {
  return (fs::path(executableDirectory()).parent_path() / "lib").string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace QSK::Testing
