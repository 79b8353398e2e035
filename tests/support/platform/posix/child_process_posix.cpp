/*
 * Runs a child through posix_spawn and exchanges data with it over pipes from a single thread.
 * runChild first prepares the environment, the arguments and the descriptor changes, then starts
 * the child and closes its own copies of the child's pipe ends. A poll loop moves the data and
 * checks the deadline until the pipes are finished; after that the child is reaped and its status
 * becomes the exit code. The host-system functions pass straight through, since the host is this
 * same system.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "tests/support/platform/child_process.h"

extern char** environ;

namespace QSK::Testing {
namespace {

std::vector<std::string> childEnvironment(const ProcessOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Splitting at the first separator keeps later ones in the value: "A=b=c" gives the name A and
    // the value "b=c".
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
  std::vector<std::string> entries;
  entries.reserve(env.size());
  for (const auto& [key, value] : env) entries.push_back(key + "=" + value);
  return entries;
}

// The result points into `texts`, which must outlive it and stay unchanged while it is in use. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ProcessResult runChild(const std::vector<std::string>& argv, const ProcessOptions& options) {
  std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> envp = pointers(envStrings);
  std::vector<std::string> args = argv;
  std::vector<char*> argp = pointers(args);

  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the started program. A child holding a
  // writing end of its own input would never see end of file there. The copies that dup2 makes on
  // 0, 1 and 2 do not carry the flag and stay open.
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.inputClosed) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  }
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
      // With no reader left before the child starts, its writes to standard output fail with
      // EPIPE.
      if (::pipe2(brokenPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      ::close(brokenPipe[0]);
      posix_spawn_file_actions_adddup2(&actions, brokenPipe[1], 1);
      break;
  }
  // When closed, no process keeps a writing end of errPipe once the child runs, so the loop below
  // reads end of file at once and `err` stays empty.
  if (options.errorClosed) {
    posix_spawn_file_actions_addclose(&actions, 2);
  } else {
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  }
  if (!options.workingDirectory.empty()) {
    // Only the child changes directory; this process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  // A child that closes its input makes the write below fail rather than
  // raise a signal here. Set before the first child starts, so that every
  // child inherits the same disposition.
  ::signal(SIGPIPE, SIG_IGN);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a path. It returns the error number
  // instead of setting errno, which is why `spawned` goes to strerror below.
  const int spawned = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here too: while this process held a writing end, reading the
  // outputs would never reach end of file.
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
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
  bool killed = false;
  ProcessResult result;
  std::size_t inputDone = 0;
  int inFd = inPipe[1];
  // With nothing to feed, closing at once lets the child read end of file straight away.
  if (options.input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  // poll ignores entries whose descriptor is negative, so -1 marks a finished stream.
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
  // Counts the two outputs only; the input is tracked by its descriptor.
  int open = 2;
  char buffer[65536];
  while (open > 0 || fds[2].fd >= 0) {
    // -1 waits without limit: used when there is no timeout, and again after the kill, when the
    // loop still collects what is left in the pipes.
    int waitMillis = -1;
    if (options.timeoutSeconds > 0 && !killed) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        ::kill(pid, SIGKILL);
        killed = true;
      } else {
        waitMillis = static_cast<int>(left);
      }
    }
    const int ready = ::poll(fds, 3, waitMillis);
    if (ready < 0) {
      // An interrupted wait starts over, with the time left worked out afresh.
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up can arrive with data still in the pipe, so it leads to a read as well; only a
      // read that returns nothing ends the stream.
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
      // A failed write, such as to a child that closed its input, ends the feeding without failing
      // the run.
      if (put < 0 || inputDone == options.input.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  // Descriptors are still open here only if poll failed and broke off the loop.
  for (int i = 0; i < 3; ++i) {
    if (fds[i].fd >= 0) ::close(fds[i].fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit status 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool hostSystemReachable() { return true; }

std::string hostSystemPath(const std::string& path) { return path; }

ProcessResult runHostSystemProgram(const std::vector<std::string>& argv,
                                   const ProcessOptions& options) {
  return runChild(argv, options);
}

}  // namespace QSK::Testing
