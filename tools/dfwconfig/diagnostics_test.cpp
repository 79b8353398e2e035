/*
 * Feeds hand-built diagnostics to a DiagnosticCollector and checks what comes back: the order, the
 * limit, the counts, the effect of disabled codes and the file given to findings that name none.
 * Each test adds diagnostics through add or addFinding and then calls finish with the read's file,
 * which returns the kept list and fills a set of file names. Three of the four tests share one
 * unordered list whose messages spell out each position, so expectations compare as plain strings.
 */
#include "tools/dfwconfig/diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace QSK::Tools::DfwConfig {
namespace {

std::vector<std::string> messages(const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> result;
  for (const Diagnostic& d : diagnostics) result.push_back(d.message);
  return result;
}

const std::set<std::string> kNoneDisabled;

std::vector<Diagnostic> collected(const std::vector<Diagnostic>& found, std::size_t keep,
                                  const std::string& readFile) {
  DiagnosticCollector collector(keep, kNoneDisabled);
  for (const Diagnostic& diagnostic : found) collector.addFinding(diagnostic);
  std::set<std::string> files;
  return collector.finish(readFile, files);
}

const std::vector<Diagnostic> kUnordered{
    {Severity::kWarning, "w", "b 3:1", "b.xml", 3, 1, ""},
    {Severity::kWarning, "w", "a 12:4", "a.xml", 12, 4, ""},
    {Severity::kError, "e", "a 2:9", "a.xml", 2, 9, ""},
    {Severity::kWarning, "w", "a 2:5 first", "a.xml", 2, 5, ""},
    {Severity::kWarning, "w", "a unlocated", "a.xml", 0, 0, ""},
    {Severity::kWarning, "w", "a 2:5 second", "a.xml", 2, 5, ""},
    {Severity::kWarning, "w", "a line 2 only", "a.xml", 2, 0, ""},
};

TEST(Diagnostics, OrderedByFileLineAndColumnWithUnlocatedFirst) {
  EXPECT_THAT(messages(collected(kUnordered, DiagnosticCollector::kKeepAll, "read.xml")),
              ::testing::ElementsAre("a unlocated", "a line 2 only", "a 2:5 first", "a 2:5 second",
                                     "a 2:9", "a 12:4", "b 3:1"));
}

// However many are found, the first `keep` in order are kept and all are
// counted; a diagnostic without a file takes its place at the read's file.
TEST(Diagnostics, ALimitKeepsTheFirstInOrderAndCountsAll) {
  // A copy, because the last check appends the diagnostic without a file to it.
  std::vector<Diagnostic> found = kUnordered;
  const Diagnostic unnamed{Severity::kError, "e", "read failed", "", 0, 0, ""};
  // The last limit, 8, equals the seven shared diagnostics plus the unnamed one, so nothing is
  // left out there. "read failed" leads because it is placed at "/c/read.xml", and '/' sorts
  // before 'a'.
  static const struct {
    std::size_t keep;
    std::vector<std::string> kept;
  } cases[] = {
      {0, {}},
      {1, {"read failed"}},
      {3, {"read failed", "a unlocated", "a line 2 only"}},
      {8,
       {"read failed", "a unlocated", "a line 2 only", "a 2:5 first", "a 2:5 second", "a 2:9",
        "a 12:4", "b 3:1"}},
  };
  for (const auto& c : cases) {
    DiagnosticCollector collector(c.keep, kNoneDisabled);
    for (const Diagnostic& diagnostic : found) collector.add(diagnostic);
    collector.addFinding(unnamed);
    // "a 2:9" and "read failed" are the two errors. The counts are the same for each limit, even
    // for 0, where nothing is kept.
    EXPECT_EQ(collector.found().errors, 2u) << c.keep;
    EXPECT_EQ(collector.found().warnings, 6u) << c.keep;
    std::set<std::string> files;
    const std::vector<Diagnostic> kept = collector.finish("/c/read.xml", files);
    EXPECT_EQ(messages(kept), c.kept) << c.keep;
    // The files come from what was found, not from what was kept: with a limit of 0 all three are
    // still there.
    EXPECT_EQ(files, (std::set<std::string>{"/c/read.xml", "a.xml", "b.xml"})) << c.keep;
  }
  // Placed by the read's file, the one without a file may also come last.
  found.push_back(unnamed);
  EXPECT_THAT(messages(collected(found, 2, "z.xml")),
              ::testing::ElementsAre("a unlocated", "a line 2 only"));
}

TEST(Diagnostics, DisabledWarningsAreNeitherKeptNorCountedErrorsStay) {
  // The error's code "e" is listed too, yet "a 2:9" must survive: disabling a code drops warnings
  // only.
  const std::set<std::string> disabled{"w", "e"};
  DiagnosticCollector collector(DiagnosticCollector::kKeepAll, disabled);
  for (const Diagnostic& diagnostic : kUnordered) collector.add(diagnostic);
  EXPECT_EQ(collector.found().warnings, 0u);
  std::set<std::string> files;
  EXPECT_THAT(messages(collector.finish("read.xml", files)), ::testing::ElementsAre("a 2:9"));
  // b.xml is absent because its one diagnostic was a dropped warning.
  EXPECT_EQ(files, std::set<std::string>{"a.xml"});
}

TEST(Diagnostics, FindingsBecomeDiagnosticsAtTheReadFileWhenTheyNameNone) {
  DiagnosticCollector collector(DiagnosticCollector::kKeepAll, kNoneDisabled);
  collector.addFinding(
      diagnosticOf({true, "DfwConfigReaderErrors.110", "bad value", "", 4, 7, "servers.s1"}));
  collector.addFinding(diagnosticOf({false, "bad-port", "port", "/other/DSC.xml", 0, 0, ""}));
  // The tool's own without a file stay so.
  collector.add({Severity::kWarning, "unknown-setting", "--set X", "", 0, 0, ""});
  std::set<std::string> files;
  std::vector<Diagnostic> diagnostics = collector.finish("/conf/DSC.xml", files);
  ASSERT_EQ(diagnostics.size(), 3u);
  // Added last but sorted first, since an empty file name compares less than a path. It adds no
  // empty name to the files either.
  EXPECT_EQ(diagnostics[0].code, "unknown-setting");
  EXPECT_EQ(diagnostics[0].file, "");
  EXPECT_EQ(files, (std::set<std::string>{"/conf/DSC.xml", "/other/DSC.xml"}));
  diagnostics.erase(diagnostics.begin());
  EXPECT_EQ(diagnostics[0].severity, Severity::kError);
  EXPECT_EQ(diagnostics[0].code, "DfwConfigReaderErrors.110");
  EXPECT_EQ(diagnostics[0].file, "/conf/DSC.xml");
  EXPECT_EQ(diagnostics[0].line, 4);
  EXPECT_EQ(diagnostics[0].column, 7);
  EXPECT_EQ(diagnostics[0].entry, "servers.s1");
  EXPECT_EQ(diagnostics[1].severity, Severity::kWarning);
  EXPECT_EQ(diagnostics[1].file, "/other/DSC.xml");
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
