// Helpers of the test suites: temporary directories with real files, and
// child processes run with their own environment and captured output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QSK::Testing {

// A fresh directory under $TMPDIR (or /tmp), removed with its content when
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

struct ProcessResult {
  int exitCode = -1;  // the exit status, or 128 + signal number
  std::string out;
  std::string err;
};

struct ProcessOptions {
  // Variables set in (or, with no value, removed from) the child's
  // environment, which otherwise is this process's.
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDirectory;  // empty: this process's
  std::string input;             // written to the child's standard input
};

// Runs `argv` (argv[0] is a path) and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The directory of the running test executable.
std::string executableDirectory();
// The build tree's bin/ and lib/ directories (beside the test executables).
std::string buildBinDirectory();
std::string buildLibDirectory();

std::string readFile(const std::string& path);

}  // namespace QSK::Testing
