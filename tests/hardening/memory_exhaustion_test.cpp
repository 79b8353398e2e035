// Memory that runs out (an address-space limit, as `ulimit -v` sets it)
// anywhere in a read or in writing its outcome ends in exit 3 and a message,
// never in a signal. Each read runs under limits from the least the tool
// starts with up to one the read fits in. Runs as a private host, for the
// DSC reads. The sanitizers reserve address space far beyond any such limit,
// so their builds skip it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QSK_ADDRESS_SPACE_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QSK_ADDRESS_SPACE_RESERVED 1
#endif
#endif

namespace QSK::Testing::Hardening {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1024} * 1024;
constexpr std::uint64_t kStep = 3 * kMiB;
// Far more than any read below needs.
constexpr std::uint64_t kEnough = 1024 * kMiB;

ProcessResult runLimited(std::uint64_t bytes, const std::vector<std::string>& args,
                         ProcessOptions options = {}) {
  std::vector<std::string> limited = {"--signal=KILL", std::to_string(kGuardSeconds),
                                      "/usr/bin/prlimit", "--as=" + std::to_string(bytes),
                                      toolPath()};
  limited.insert(limited.end(), args.begin(), args.end());
  return runToolAt("/usr/bin/timeout", limited, std::move(options));
}

// The least address space, in steps, in which the tool loads the component.
std::uint64_t startingLimit() {
  for (std::uint64_t bytes = 16 * kMiB; bytes < kEnough; bytes += kStep) {
    if (runLimited(bytes, {"--version"}).exitCode == 0) return bytes;
  }
  return kEnough;
}

std::string numbered(const std::string& pattern, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string piece = pattern;
    for (std::size_t at; (at = piece.find('#')) != std::string::npos;) {
      piece.replace(at, 1, std::to_string(i));
    }
    text += piece;
  }
  return text;
}

bool saysOutOfMemory(const std::string& err) {
  return err.find("dfwconfig: out of memory\n") != std::string::npos ||
         err.find(" raised: std::bad_alloc\n") != std::string::npos;
}

TEST(MemoryExhaustion, EndsInExit3AndAMessageNeverASignal) {
#ifdef QSK_ADDRESS_SPACE_RESERVED
  GTEST_SKIP() << "the sanitizer's address space reservation leaves no room for a limit";
#endif
  if (reranAsPrivateHost(300)) return;
  const TempDir dir;
  static const struct {
    const char* command;
    const char* pattern;  // one value; "#" stands for its number
    int count;
  } kinds[] = {
      {"rsm", "<e name=\"RSM.local.services\">svc#</e>\n", 20000},
      {"ncc",
       "<node_classes><n#><max_processes type=\"int\">#</max_processes>"
       "<description>class #</description></n#></node_classes>\n",
       15000},
      {"sdc", "<v#>/opt/rk/#/bin</v#>\n", 30000},
      {"dsc", "<s#>127.0.0.1!#,127.0.0.1!#</s#>\n", 15000},
  };
  const std::uint64_t start = startingLimit();
  ASSERT_LT(start, kEnough) << "the tool does not start within " << kEnough / kMiB << " MiB";
  for (const auto& kind : kinds) {
    const std::string file = dir.write(std::string(kind.command) + ".xml",
                                       configuration(numbered(kind.pattern, kind.count)));
    // The JSON document and the table: each outcome built and written.
    for (const bool json : {true, false}) {
      const std::string name = std::string(kind.command) + (json ? " --json" : " (table)");
      std::vector<std::string> args = {kind.command, file};
      if (json) args.insert(args.begin(), "--json");
      bool exhausted = false;
      bool fitted = false;
      for (std::uint64_t bytes = start; !fitted && bytes < kEnough; bytes += kStep) {
        const ProcessResult r = runLimited(bytes, args);
        fitted = r.exitCode == 0;
        if (fitted) break;
        ASSERT_EQ(r.exitCode, 3) << name << " in " << bytes / kMiB << " MiB\n" << describe(r);
        EXPECT_TRUE(saysOutOfMemory(r.err)) << name << " in " << bytes / kMiB << " MiB\n"
                                            << describe(r);
        exhausted = true;
      }
      EXPECT_TRUE(exhausted) << name << ": memory never ran out from " << start / kMiB << " MiB";
      EXPECT_TRUE(fitted) << name << ": no limit up to " << kEnough / kMiB << " MiB was enough";
    }
  }
}

// The least limit, in steps from `start`, in which `args` exit with 0.
std::uint64_t leastFitting(std::uint64_t start, const std::vector<std::string>& args) {
  for (std::uint64_t bytes = start; bytes < kEnough; bytes += kStep) {
    if (runLimited(bytes, args).exitCode == 0) return bytes;
  }
  return kEnough;
}

// Several files in one run of the text form take what the largest of them
// takes: each outcome, and the text of each file that a diagnostic shows a
// line of, is let go of once it is written.
TEST(MemoryExhaustion, SeveralFilesTakeWhatOneTakes) {
#ifdef QSK_ADDRESS_SPACE_RESERVED
  GTEST_SKIP() << "the sanitizer's address space reservation leaves no room for a limit";
#endif
  const TempDir dir;
  // 20,000 records and one warning, with its line shown.
  const std::string text =
      configuration(numbered("<e name=\"RSM.local.services\">svc#</e>\n", 20000) +
                    "<RSM><local><servcies>x</servcies></local></RSM>\n");
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i) files.push_back(dir.write("RSM" + std::to_string(i) + ".xml", text));
  const std::uint64_t start = startingLimit();
  // The text forms: a document holds every outcome.
  for (const char* form : {"--quiet", "--color=never"}) {
    const std::uint64_t one = leastFitting(start, {form, "rsm", files[0]});
    ASSERT_LT(one, kEnough) << form;
    std::vector<std::string> all = {form, "rsm"};
    all.insert(all.end(), files.begin(), files.end());
    const ProcessResult r = runLimited(one + 2 * kStep, all);
    EXPECT_EQ(r.exitCode, 0) << form << " in " << (one + 2 * kStep) / kMiB << " MiB\n"
                             << describe(r).substr(0, 2000);
  }
}

// A file not found names the places it was looked for: a long Resource list
// and a long name (160 KB of input) made gigabytes of that message, where
// the first few places and a count are what anybody reads.
TEST(MemoryExhaustion, ANotFoundNamesAFewPlacesWhateverTheResourceList) {
#ifdef QSK_ADDRESS_SPACE_RESERVED
  GTEST_SKIP() << "the sanitizer's address space reservation leaves no room for a limit";
#endif
  const std::uint64_t start = startingLimit();
  ASSERT_LT(start, kEnough) << "the tool does not start within " << kEnough / kMiB << " MiB";
  constexpr int kDirectories = 20000;
  std::string resources = "/a";
  for (int i = 1; i < kDirectories; ++i) resources += ":/a";
  const std::string name(100000, 'x');
  ProcessOptions options;
  options.environment["Resource"] = resources;
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {"ncc", name};
    if (json) args.insert(args.begin(), "--json");
    const ProcessResult r = runLimited(start + 64 * kMiB, args, options);
    EXPECT_EQ(r.exitCode, 1) << json << "\n" << describe(r).substr(0, 2000);
    const std::string& shown = json ? r.out : r.err;
    EXPECT_NE(shown.find(" and " + std::to_string(kDirectories - 4) +
                         " more in the Resource directories."),
              std::string::npos)
        << json;
    EXPECT_LT(shown.size(), 20 * name.size()) << json;
  }
}

}  // namespace
}  // namespace QSK::Testing::Hardening
