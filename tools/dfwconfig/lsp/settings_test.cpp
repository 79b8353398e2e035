/*
 * Checks how settings are read from JSON, how a document's name picks its operation, and how file
 * URIs become paths. The tests run tables of cases through the free functions and need no server.
 * Where the outcome depends on the platform, the expected value comes from fileNamesIgnoreCase(),
 * so the same tables hold on each platform.
 */
#include "tools/dfwconfig/lsp/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

TEST(SettingsTest, PatternsMatchWholeNames) {
  // The near misses matter most: a tail left over after the pattern (".bak"), a "?" without a byte
  // to take, and a last "c" that no retry of the star can find.
  static const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.rsm.xml", "site.rsm.xml", true},
      {"*.rsm.xml", "site.rsm.xml.bak", false},
      {"*", "", true},
      {"?", "", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"RSM-??.xml", "RSM-01.xml", true},
      {"RSM-??.xml", "RSM-1.xml", false},
      {"**x", "abcx", true},
      {"x", "X", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(SettingsTest, DocumentsAreReadAsTheirNamesSay) {
  ServerSettings settings;
  std::string error;
  // The nested braces build {"files": {"sdc": ["*.sdc"]}}: pairs led by a string become an object,
  // the lone string an array.
  ASSERT_TRUE(readSettings({{"files", {{"sdc", {"*.sdc"}}}}}, settings, error)) << error;
  const bool ignoresCase = QSK::Platform::fileNamesIgnoreCase();
  // Only the part after the last slash counts, so a folder named RSM.xml picks nothing, and
  // neither does a longer name such as RSM.xml.orig.
  static const struct {
    const char* path;
    std::string command;  // empty: left alone
  } cases[] = {
      {"/etc/qsk/RSM.xml", "rsm"}, {"NCC.xml", "ncc"},      {"/etc/qsk/DSC.xml", "dsc"},
      {"/x/site.sdc", "sdc"},      {"/x/RSM.xml.orig", ""}, {"/RSM.xml/other.xml", ""},
  };
  for (const auto& c : cases) {
    const Operation* operation = operationForDocument(c.path, settings);
    EXPECT_EQ(operation == nullptr ? "" : operation->command, c.command) << c.path;
  }
  // As check DIR finds them: in any case only where names ignore case.
  EXPECT_EQ(operationForDocument("/etc/qsk/rsm.xml", settings) != nullptr, ignoresCase);
}

TEST(SettingsTest, ValuesOfTheWrongTypeAreRefusedWhole) {
  // `error` is a part of the message, looked for with find(). In the last case the valid
  // "resources" beside "dfwconfig" must not be taken, since the inner value alone is read.
  static const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"files": []})", "files is not an object"},
      {R"({"files": {"xyz": []}})", "files.xyz names no read"},
      {R"({"files": {"rsm": [1]}})", "files.rsm is not an array of strings"},
      {R"({"environment": {"A": 1}})", "environment.A is not a string"},
      {R"({"resources": "dir"})", "resources is not an array of strings"},
      {R"({"resolveHostNames": "no"})", "resolveHostNames is not a boolean"},
      {R"({"debounceMilliseconds": -5})", "debounceMilliseconds is not"},
      {R"({"resources": ["d"], "dfwconfig": 3})", "the settings are not an object"},
  };
  for (const auto& c : cases) {
    ServerSettings settings;
    std::string error;
    EXPECT_FALSE(readSettings(nlohmann::json::parse(c.json), settings, error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Equality with fresh settings shows that a failed read has changed no field.
    EXPECT_EQ(settings, ServerSettings()) << c.json;
  }
  ServerSettings settings;
  std::string error;
  // The wrapped form is read like the bare one, and 0, the lowest delay allowed, is accepted.
  ASSERT_TRUE(readSettings(nlohmann::json::parse(
                               R"({"dfwconfig": {"environment": {"K": "V"}, "resources": ["d"],
                                   "resolveHostNames": false, "debounceMilliseconds": 0}})"),
                           settings, error));
  EXPECT_EQ(settings.environment, (std::vector<std::pair<std::string, std::string>>{{"K", "V"}}));
  EXPECT_EQ(settings.resources, std::vector<std::string>{"d"});
  EXPECT_FALSE(settings.resolveHostNames);
  EXPECT_EQ(settings.debounce.count(), 0);
}

TEST(SettingsTest, FileUrisBecomePaths) {
  const bool drives = QSK::Platform::fileNamesIgnoreCase();
  // The cases cover a "%" that starts no escape, a two-byte character from two escapes, and a
  // foreign host, which gives an empty path just as another scheme does.
  static const struct {
    const char* uri;
    std::string path;
  } cases[] = {
      {"file:///etc/qsk/RSM.xml", "/etc/qsk/RSM.xml"},
      {"file://localhost/etc/RSM.xml", "/etc/RSM.xml"},
      {"file:///a%20b/%C3%A9/RSM.xml", "/a b/\xC3\xA9/RSM.xml"},
      {"file:///a/100%/RSM.xml", "/a/100%/RSM.xml"},
      {"file:///C:/conf/RSM.xml", drives ? "C:/conf/RSM.xml" : "/C:/conf/RSM.xml"},
      {"file://otherhost/RSM.xml", ""},
      {"untitled:Untitled-1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pathOfUri(c.uri), c.path) << c.uri;
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig::Lsp
