#include "tools/dfwconfig/sarif_output.h"

#include <gtest/gtest.h>

#include "tools/dfwconfig/rules.h"

namespace QSK::Tools::DfwConfig {
namespace {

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
      {"a colon of a relative name", "a:b.xml", "/home/op", "a%3Ab.xml"},
      {"no working directory", "/etc/RSM.xml", "", "file:///etc/RSM.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(artifactUri(c.file, c.workingDirectory), c.uri) << c.name;
  }
}

TEST(Rules, EveryCodeOnceWithItsWords) {
  ASSERT_FALSE(rules().empty());
  for (const Rule& rule : rules()) {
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
