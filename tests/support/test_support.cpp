#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/platform.h"
#include "tests/support/platform_facts.h"

namespace QSK::Testing {
namespace fs = std::filesystem;
namespace {

// A path from UTF-8: a narrow string would be read in the ANSI code page on
// Windows.
fs::path fromUtf8(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

TempDir::TempDir() {
  // The system's temporary directory: $TMPDIR (or /tmp) on POSIX systems,
  // the user's Temp folder on Windows.
  const fs::path base = fs::temp_directory_path();
  // The seed differs between processes, so suites that run side by side seldom try the same names.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("qsk-test-" + std::to_string(random() % 1000000000));
    std::error_code error;
    // create_directory gives false without an error when the name is taken, so a directory that
    // another process made is not shared: the loop tries the next name. A base that cannot be
    // written to uses up the 100 attempts and ends in the throw.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + base.string());
}

TempDir::~TempDir() {
  // The error_code overloads report failures here instead of throwing out of a destructor. The
  // owner's rights come back first, as a test may have taken them from the directory;
  // subdirectories are not changed.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& content) const {
  const fs::path target = fromUtf8(file(relative));
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << content;
  // A short text stays in the stream's buffer until the close: a full disk
  // shows there, not at the write.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file(relative));
  return file(relative);
}

std::string TempDir::makeDir(const std::string& relative) const {
  fs::create_directories(fromUtf8(file(relative)));
  return file(relative);
}

namespace {

// `options` with its timeout scaled for the platform the suite runs on.
ProcessOptions scaledForPlatform(const ProcessOptions& options) {
  ProcessOptions scaled = options;
  scaled.timeoutSeconds *= platformFacts().guardScale;
  return scaled;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return runChild(argv, scaledForPlatform(options));
}

ProcessResult runGuarded(const std::vector<std::string>& argv, const ProcessOptions& options,
                         int seconds) {
  // `seconds` replaces a timeout that the caller's options may hold; the other options stay.
  ProcessOptions guarded = options;
  guarded.timeoutSeconds = seconds;
  return runProcess(argv, guarded);
}

std::string describe(const ProcessResult& result) {
  return "exit " + std::to_string(result.exitCode) + "\nstdout:\n" + result.out + "\nstderr:\n" +
         result.err;
}

namespace {

// Names the host, puts its files in place and runs the rest of the
// arguments. The C library asks a running nscd before it reads
// nsswitch.conf, and nscd answers from the machine's own configuration
// (DNS included): its socket directory is covered by an empty one.
constexpr const char* kPrivateHostScript =
    "printf %s \"$1\" > /proc/sys/kernel/hostname && mount --bind \"$2\" /etc/hosts && "
    "mount --bind \"$3\" /etc/nsswitch.conf && "
    "{ [ ! -d /var/run/nscd ] || mount -t tmpfs none /var/run/nscd; } || "
    "{ echo 'namespace set-up failed' >&2; exit 97; }; "
    "shift 3; exec \"$@\"";

// The Linux command that runs the rest of its arguments as `host`, killed
// after `seconds`; its files are made in `files`.
std::vector<std::string> privateHostCommand(const PrivateHost& host, const TempDir& files,
                                            int seconds) {
  return {"/usr/bin/timeout",
          "--signal=KILL",
          std::to_string(seconds),
          "/usr/bin/unshare",
          "--uts",
          "--mount",
          "/bin/sh",
          "-c",
          kPrivateHostScript,
          "sh",
          host.name,
          hostSystemPath(files.write("hosts", host.hosts)),
          hostSystemPath(files.write("nsswitch.conf", "hosts: files\n"))};
}

// Under wine (whose runner says where it is) a program of this system runs
// from the Linux side through the same runner; elsewhere it runs as it is.
std::vector<std::string> hostSideCommand(const std::vector<std::string>& command) {
  const auto wineRun = Platform::environmentVariable("QSK_WINE_RUN");
  const auto winePrefix = Platform::environmentVariable("WINEPREFIX");
  if (!wineRun || !winePrefix) return command;
  std::vector<std::string> argv = {*wineRun, *winePrefix, hostSystemPath(command.at(0))};
  argv.insert(argv.end(), command.begin() + 1, command.end());
  return argv;
}

}  // namespace

ProcessResult runAsPrivateHost(const std::vector<std::string>& command, const PrivateHost& host,
                               const ProcessOptions& options, int seconds) {
  const TempDir files;
  std::vector<std::string> argv =
      privateHostCommand(host, files, seconds * platformFacts().guardScale);
  const std::vector<std::string> program = hostSideCommand(command);
  argv.insert(argv.end(), program.begin(), program.end());
  // The command line above ends the child after `seconds`.
  ProcessOptions hostOptions = options;
  hostOptions.timeoutSeconds = 0;
  if (!options.workingDirectory.empty()) {
    hostOptions.workingDirectory = hostSystemPath(options.workingDirectory);
  }
  return runHostProgram(argv, hostOptions);
}

bool privateHostsUsable(std::string& reason) {
  static std::once_flag asked;
  static std::string why;
  std::call_once(asked, [] {
    if (!hostSystemReachable()) {
      why = "the Linux programs that make a private host cannot be run from here";
      return;
    }
    try {
      const TempDir files;
      std::vector<std::string> argv = privateHostCommand(PrivateHost(), files, 20);
      argv.push_back("/bin/true");
      const ProcessResult probe = runHostSystemProgram(argv, ProcessOptions());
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

ProcessResult runHostProgram(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return runHostSystemProgram(argv, scaledForPlatform(options));
}

std::string hostPath(const std::string& path) { return hostSystemPath(path); }

std::string asWorkingDirectory(const std::string& directory) {
  return fs::path(directory).make_preferred().string();
}

std::string executableDirectory() { return Platform::executableDirectory(); }

std::string buildBinDirectory() { return executableDirectory(); }

std::string buildProgram(const std::string& base) {
  return (fs::path(buildBinDirectory()) / platformFacts().programFileName(base))
      .make_preferred()
      .string();
}

std::string buildSharedLibrary(const std::string& base) {
  const PlatformFacts& platform = platformFacts();
  return (fs::path(platform.sharedLibrariesBesidePrograms ? buildBinDirectory()
                                                          : buildLibDirectory()) /
          platform.sharedLibraryFileName(base))
      .make_preferred()
      .string();
}

std::string buildLibDirectory() {
  return (fs::path(executableDirectory()).parent_path() / QSK_LIBDIR_REL).make_preferred().string();
}

std::string buildComponent() {
  return (fs::path(executableDirectory()).parent_path() / QSK_COMPONENT_DIR_REL /
          platformFacts().moduleFileName("DfwConfigReader"))
      .make_preferred()
      .string();
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string testData(const std::string& relative) {
  return readFile(std::string(QSK_TESTS_DIR) + "/" + relative);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string configuration(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n" + body +
         "</configuration>\n";
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace QSK::Testing
