/*
 * Checks the order that sortDiagnostics gives and the way appendFindings maps findings to
 * diagnostics, along with hasWarning on the result. The inputs are built in memory, so no
 * configuration file is read.
 */
#include "tools/dfwconfig/diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Tools::DfwConfig {
namespace {

using Framework::Remoting::ConfigFinding;

// Reduces each diagnostic to its message, which serves as a label, so that an order can be
// compared as a list of strings.
std::vector<std::string> messages(const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> result;
  for (const Diagnostic& d : diagnostics) result.push_back(d.message);
  return result;
}

TEST(Diagnostics, OrderedByFileLineAndColumnWithUnlocatedFirst) {
  std::vector<Diagnostic> diagnostics{
      {Severity::kWarning, "w", "b 3:1", "b.xml", 3, 1, ""},
      {Severity::kWarning, "w", "a 12:4", "a.xml", 12, 4, ""},
      {Severity::kError, "e", "a 2:9", "a.xml", 2, 9, ""},
      {Severity::kWarning, "w", "a 2:5 first", "a.xml", 2, 5, ""},
      {Severity::kWarning, "w", "a unlocated", "a.xml", 0, 0, ""},
      {Severity::kWarning, "w", "a 2:5 second", "a.xml", 2, 5, ""},
      {Severity::kWarning, "w", "a line 2 only", "a.xml", 2, 0, ""},
  };
  sortDiagnostics(diagnostics);
  EXPECT_THAT(messages(diagnostics),
              ::testing::ElementsAre("a unlocated", "a line 2 only", "a 2:5 first", "a 2:5 second",
                                     "a 2:9", "a 12:4", "b 3:1"));
}

TEST(Diagnostics, FindingsBecomeDiagnosticsAtTheReadFileWhenTheyNameNone) {
  QSKSequence<ConfigFinding> findings;
  // The first finding names no file and takes the path passed in; the second keeps its own.
  findings.append({true, "DfwConfigReaderErrors.110", "bad value", "", 4, 7, "servers.s1"});
  findings.append({false, "bad-port", "port", "/other/DSC.xml", 0, 0, ""});
  std::vector<Diagnostic> diagnostics;
  appendFindings(findings, "/conf/DSC.xml", diagnostics);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].severity, Severity::kError);
  EXPECT_EQ(diagnostics[0].code, "DfwConfigReaderErrors.110");
  EXPECT_EQ(diagnostics[0].file, "/conf/DSC.xml");
  EXPECT_EQ(diagnostics[0].line, 4);
  EXPECT_EQ(diagnostics[0].column, 7);
  EXPECT_EQ(diagnostics[0].entry, "servers.s1");
  EXPECT_EQ(diagnostics[1].severity, Severity::kWarning);
  EXPECT_EQ(diagnostics[1].file, "/other/DSC.xml");
  EXPECT_TRUE(hasWarning(diagnostics));
  // The warning was the last element, so only the error remains.
  diagnostics.pop_back();
  EXPECT_FALSE(hasWarning(diagnostics));
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
