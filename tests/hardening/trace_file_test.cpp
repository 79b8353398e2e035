// The per-process trace file ("Yl") under a name that anyone who can write
// the working directory can predict: whatever is planted there must not
// redirect, block or lose the trace. The tool runs as process 1 of a PID
// namespace of its own, so its file is DBG_00001.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTraceFile = "DBG_00001";

// Runs `dfwconfig sdc examples/SDC.xml` with the "cr" lines copied to the
// trace file, in `directory`, as process 1 of a new PID namespace, behind
// `wrapper` (a command that runs the rest of its arguments).
ProcessResult runTracedRead(const std::string& directory,
                            const std::vector<std::string>& wrapper = {}) {
  ProcessOptions options;
  options.environment["DEBUG_REMOTEBRIDGE"] = "cr:Yl";
  options.workingDirectory = directory;
  std::vector<std::string> args = {"--signal=KILL", std::to_string(kGuardSeconds)};
  args.insert(args.end(), wrapper.begin(), wrapper.end());
  args.insert(args.end(), {"/usr/bin/unshare", "--pid", "--fork", "--kill-child", toolPath(), "sdc",
                           examplesDirectory() + "/SDC.xml"});
  return runToolAt("/usr/bin/timeout", args, options);
}

// The trace lines of `out`: those of process 1.
std::string traceLines(const std::string& out) {
  std::string lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string line = out.substr(start, end - start);
    if (line.find(" pid[1] ") != std::string::npos) lines += line;
    start = end;
  }
  return lines;
}

bool isSymlink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

TEST(TraceFile, NothingPlantedAtItsNameRedirectsBlocksOrLosesTheTrace) {
  static const struct {
    const char* name;
    // Puts something at `trace` in `dir`.
    void (*plant)(const TempDir& dir, const std::string& trace);
    // The trace file then holds this before the copied lines; null when the
    // copy must be refused.
    const char* before;
    // Checks what was planted after the run.
    void (*check)(const TempDir& dir, const std::string& trace, const char* name);
  } cases[] = {
      {"nothing: a new file", +[](const TempDir&, const std::string&) {}, "",
       +[](const TempDir&, const std::string&, const char*) {}},
      {"an existing regular file",
       +[](const TempDir& dir, const std::string&) { dir.write(kTraceFile, "earlier\n"); },
       "earlier\n", +[](const TempDir&, const std::string&, const char*) {}},
      {"a symbolic link to a file",
       +[](const TempDir& dir, const std::string& trace) {
         fs::create_symlink(dir.write("victim", "precious\n"), trace);
       },
       nullptr,
       +[](const TempDir& dir, const std::string& trace, const char* name) {
         EXPECT_EQ(readFile(dir.file("victim")), "precious\n") << name;
         EXPECT_TRUE(isSymlink(trace)) << name;
       }},
      {"a symbolic link to a missing file",
       +[](const TempDir& dir, const std::string& trace) {
         fs::create_symlink(dir.file("created"), trace);
       },
       nullptr,
       +[](const TempDir& dir, const std::string&, const char* name) {
         EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("created")))) << name;
       }},
      {"a FIFO without a reader",
       +[](const TempDir&, const std::string& trace) {
         ASSERT_EQ(runProcess({"/usr/bin/mkfifo", trace}).exitCode, 0);
       },
       nullptr,
       +[](const TempDir&, const std::string& trace, const char* name) {
         EXPECT_TRUE(fs::is_fifo(fs::symlink_status(trace))) << name;
       }},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    const std::string trace = dir.file(kTraceFile);
    c.plant(dir, trace);
    const ProcessResult r = runTracedRead(dir.path());
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    const std::string lines = traceLines(r.out);
    EXPECT_NE(lines.find("remoting_file["), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("read_sdc  "), std::string::npos) << c.name << ": the outcome is lost";
    if (c.before != nullptr) {
      EXPECT_EQ(readFile(trace), c.before + lines) << c.name;
    }
    c.check(dir, trace, c.name);
  }
}

// A FIFO that someone reads: its open does not fail, and only the type check
// keeps the trace out of it. The wrapper holds the FIFO open for reading
// (and writing, so that the open never waits) while the tool runs, then
// collects what reached it up to a closing line of its own.
TEST(TraceFile, AFifoWithAReaderReceivesNothing) {
  const TempDir dir;
  ASSERT_EQ(runProcess({"/usr/bin/mkfifo", dir.file(kTraceFile)}).exitCode, 0);
  const std::string script = std::string("exec 3<> ") + kTraceFile +
                             " || exit 97; \"$@\"; status=$?; echo end >&3; "
                             "while IFS= read -r line <&3; do [ \"$line\" = end ] && break; "
                             "printf '%s\\n' \"$line\"; done > received; exit $status";
  const ProcessResult r = runTracedRead(dir.path(), {"/bin/sh", "-c", script, "sh"});
  ASSERT_EQ(r.exitCode, 0) << describe(r);
  EXPECT_NE(traceLines(r.out).find("remoting_file["), std::string::npos) << r.out;
  EXPECT_EQ(readFile(dir.file("received")), "");
}

}  // namespace
}  // namespace QSK::Testing::Hardening
