/*
 * Checks how file names become URIs, how a suggested correction appears in the log, and whether
 * each rule can be found by its code. The log test parses the text that sarifLogText returns and
 * looks only at the parsed JSON, so indentation and key order may change without breaking it. The
 * rule test walks the whole table, so a new rule is covered without an edit here.
 */
#include "tools/dfwconfig/sarif_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "tools/dfwconfig/rules.h"

namespace QSK::Tools::DfwConfig {
namespace {

// The sibling case guards against comparing bare prefixes: "/home/op" also starts
// "/home/operator/RSM.xml", so a match has to end at a slash. A colon in a relative name is
// encoded because "ab:c.xml" would otherwise read as a URI with the scheme "ab".
TEST(ArtifactUri, RelativeBelowTheWorkingDirectoryElseAFileUri) {
  static const struct {
    const char* name;
    const char* file;
    const char* workingDirectory;
    const char* uri;
  } cases[] = {
      {"below", "/home/op/conf/RSM.xml", "/home/op", "conf/RSM.xml"},
      {"below, the directory given with its slash", "/home/op/RSM.xml", "/home/op/", "RSM.xml"},
      {"a sibling with the same start", "/home/operator/RSM.xml", "/home/op",
       "file:///home/operator/RSM.xml"},
      {"outside", "/etc/qsk/NCC.xml", "/home/op", "file:///etc/qsk/NCC.xml"},
      {"the root as working directory", "/etc/NCC.xml", "/", "file:///etc/NCC.xml"},
      {"relative as given", "conf/SDC.xml", "/home/op", "conf/SDC.xml"},
      {"blanks, percent signs and UTF-8 encoded", "/home/op/my conf/100%/caf\xc3\xa9.xml",
       "/home/op", "my%20conf/100%25/caf%C3%A9.xml"},
      {"a colon of a relative name", "ab:c.xml", "/home/op", "ab%3Ac.xml"},
      {"no working directory", "/etc/RSM.xml", "", "file:///etc/RSM.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(artifactUri(c.file, c.workingDirectory), c.uri) << c.name;
  }
}

// A suggestion becomes one fix whose replacements delete the text they
// replace, to the character behind it.
TEST(SarifLog, ASuggestionIsAFixOfItsReplacements) {
  ReadOutcome outcome;
  outcome.operation = findOperation("rsm");
  Diagnostic diagnostic{Severity::kWarning,  "unknown-name", "use services", "/w/RSM.xml", 4, 7,
                        "RSM.local.servcies"};
  // Three replacements name two files. Those of one file share an artifactChanges entry, so the
  // log has two entries, in the order in which the files first appear.
  diagnostic.replacements = {{"/w/RSM.xml", 4, 8, "servcies", "services"},
                             {"/w/RSM.xml", 4, 31, "caf\xc3\xa9\r\nx", "y"},
                             {"/w/other.xml", 1, 1, "", "z"}};
  outcome.diagnostics.push_back(diagnostic);
  const nlohmann::json log = nlohmann::json::parse(sarifLogText({outcome}, "/w"));
  const nlohmann::json& fixes = log["runs"][0]["results"][0]["fixes"];
  ASSERT_EQ(fixes.size(), 1u) << log.dump(2);
  const nlohmann::json& changes = fixes[0]["artifactChanges"];
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["artifactLocation"]["uri"], "RSM.xml");
  EXPECT_EQ(changes[1]["artifactLocation"]["uri"], "other.xml");
  const nlohmann::json& edits = changes[0]["replacements"];
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0]["insertedContent"]["text"], "services");
  const auto region = [](const nlohmann::json& edit) {
    const nlohmann::json& r = edit["deletedRegion"];
    return std::vector<int>{r["startLine"], r["startColumn"], r["endLine"], r["endColumn"]};
  };
  // Eight characters from column 8 on: the end column is 8 + 8 = 16, one behind the last deleted
  // character.
  EXPECT_EQ(region(edits[0]), (std::vector<int>{4, 8, 4, 16}));
  // Characters, not bytes, and a CR LF pair ends one line.
  EXPECT_EQ(region(edits[1]), (std::vector<int>{4, 31, 5, 2}));
  // An empty old text deletes nothing, so start and end coincide and the edit is a pure insertion.
  EXPECT_EQ(region(changes[1]["replacements"][0]), (std::vector<int>{1, 1, 1, 1}));
}

TEST(Rules, EveryCodeOnceWithItsWords) {
  ASSERT_FALSE(rules().empty());
  for (const Rule& rule : rules()) {
    // Comparing addresses finds duplicates: a second entry with the same code would not be the one
    // that findRule returns.
    EXPECT_EQ(findRule(rule.code), &rule) << rule.code;
    EXPECT_FALSE(rule.summary.empty()) << rule.code;
    EXPECT_EQ(rule.help.find('`'), std::string::npos) << rule.code << ": " << rule.help;
  }
  // A code of two file kinds is one rule that says both.
  const Rule* unknownName = findRule("unknown-name");
  ASSERT_NE(unknownName, nullptr);
  EXPECT_NE(unknownName->help.find("RSM: "), std::string::npos) << unknownName->help;
  EXPECT_NE(unknownName->help.find("NCC: "), std::string::npos) << unknownName->help;
  // A cell naming several codes gives each its rule.
  EXPECT_NE(findRule("QSKConfigurationErrors.2"), nullptr);
  EXPECT_EQ(findRule("QSKConfigurationErrors.2")->severity, Severity::kError);
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
