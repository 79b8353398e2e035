// The typical mistakes in configuration files (the corpus of
// tests/mistakes/), each through the real tool: a diagnostic at the right
// line and column in the text form and in JSON, and exit status 1 under
// --strict.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/mistake_corpus.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

// Lines count from 1, as in the diagnostics: for number 3 the loop reads three times and the third
// read is what remains in `line`. Number 0 reads nothing and gives an empty string.
std::string lineOf(const std::string& text, int number) {
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line); ++i) {
  }
  return line;
}

// Checks the diagnostic of `f` in the text form: its line, with the message
// and the code, then the source line and the caret under the column.
void expectTextDiagnostic(const Mistake& m, const ExpectedFinding& f, const std::string& text,
                          const std::string& path, const std::string& err) {
  const std::string header = path + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) +
                             ": " + f.severity + ": ";
  const std::string tail = " [" + f.code + "]";
  const std::vector<std::string> lines = splitLines(err);
  std::size_t at = 0;
  const auto isIt = [&](const std::string& line) {
    if (!line.starts_with(header) || !line.ends_with(tail)) return false;
    const std::string message =
        line.substr(header.size(), line.size() - header.size() - tail.size());
    // The message is not compared whole: each of `says` may stand anywhere in it, in any order,
    // while each of `ends` must close it, just before the bracketed code.
    for (const std::string& words : f.says) {
      if (message.find(words) == std::string::npos) return false;
    }
    for (const std::string& words : f.ends) {
      if (!message.ends_with(words)) return false;
    }
    return true;
  };
  while (at < lines.size() && !isIt(lines[at])) ++at;
  // One check covers two failures: no line matched, which leaves `at` at lines.size(), or the
  // match lacks the two lines that are read next. The ASSERT leaves only this helper, so the
  // caller goes on with its next finding.
  ASSERT_LT(at + 2, lines.size()) << m.name << ": no " << f.summary() << "\n" << err;
  EXPECT_EQ(lines[at + 1], "  " + lineOf(text, f.line)) << m.name;
  // The source line is printed with an indent of two, and columns count from 1: column 5 gives 2 +
  // 5 - 1 = 6 spaces before the caret. The whole line is compared, so nothing may follow the
  // caret.
  EXPECT_EQ(lines[at + 2], std::string(2 + f.column - 1, ' ') + "^") << m.name;
}

TEST(DfwConfigMistakes, EachIsADiagnosticAtItsPlace) {
  // Without this an empty corpus would pass, as the loop below would check nothing.
  ASSERT_FALSE(mistakeCorpus().empty());
  for (const Mistake& m : mistakeCorpus()) {
    TempDir dir;
    const std::string text = m.textWith("127.0.0.1");
    const std::string path = dir.write("conf.xml", text);

    const ProcessResult plain = runTool({m.read, path});
    // Without --strict only a mistake that counts as an error gives status 1; the others are
    // reported with status 0. The JSON run below must agree.
    EXPECT_EQ(plain.exitCode, m.errs() ? 1 : 0) << m.name << "\n" << describe(plain);
    for (const ExpectedFinding& f : m.findings) {
      if (f.line > 0) expectTextDiagnostic(m, f, text, path, plain.err);
    }

    const ProcessResult strict = runTool({"--strict", "--quiet", m.read, path});
    EXPECT_EQ(strict.exitCode, 1) << m.name << "\n" << describe(strict);
    EXPECT_EQ(strict.out, "") << m.name;

    const ProcessResult json = runTool({"--json", m.read, path});
    EXPECT_EQ(json.exitCode, m.errs() ? 1 : 0) << m.name << "\n" << describe(json);
    EXPECT_EQ(json.err, "") << m.name;
    // The last argument turns exceptions off: output that is no JSON becomes a discarded value,
    // which fails the is_object check and shows the raw output instead of throwing.
    const Json document = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << m.name << "\n" << json.out;
    for (const ExpectedFinding& f : m.findings) {
      // A finding at no place is known by its code alone.
      const bool placed = f.line > 0;
      // A finding without an entry expects the key "entry" to be present with the value null, not
      // to be absent.
      const Json expected =
          placed
              ? Json{{"severity", f.severity}, {"code", f.code},
                     {"file", path},           {"line", f.line},
                     {"column", f.column},     {"entry", f.entry.empty() ? Json() : Json(f.entry)}}
              : Json{{"severity", f.severity}, {"code", f.code}};
      const auto same = [&](const Json& diagnostic) {
        if (placed) {
          // The erasing needs a copy, as `document` is read again for the next finding. What
          // remains must equal `expected` exactly, so a new key in placed diagnostics breaks this
          // match until it is erased here or expected above.
          Json located = diagnostic;
          located.erase("message");
          located.erase("replacements");
          return located == expected;
        }
        return diagnostic["severity"] == f.severity && diagnostic["code"] == f.code;
      };
      const auto alike = [&](const ExpectedFinding& other) {
        return other.summary() == f.summary();
      };
      int found = 0;
      for (const Json& diagnostic : document["diagnostics"]) found += same(diagnostic) ? 1 : 0;
      // The same finding may be listed more than once: if two entries share a summary, exactly two
      // diagnostics must match, so both a lost and a doubled one fail.
      EXPECT_EQ(found, std::count_if(m.findings.begin(), m.findings.end(), alike))
          << m.name << ": " << f.summary() << "\n"
          << document["diagnostics"].dump(2);
    }
  }
}

// The other places a finding names go to the SARIF and protocol forms only:
// the text and the JSON of those findings stay byte for byte as they were
// before findings had them (tests/golden/named-places.out, "@FILE@" for the
// file).
TEST(DfwConfigMistakes, NamedPlacesLeaveTextAndJsonAsTheyWere) {
  std::string output;
  for (const Mistake& m : mistakeCorpus()) {
    // Mistakes without any related place are left out, so the golden file changes only with those
    // that have one.
    if (std::none_of(m.findings.begin(), m.findings.end(),
                     [](const ExpectedFinding& f) { return !f.related.empty(); })) {
      continue;
    }
    TempDir dir;
    const std::string path = dir.write("conf.xml", m.textWith("127.0.0.1"));
    const ProcessResult text = runTool({m.read, path});
    const ProcessResult json = runTool({"--json", m.read, path});
    const Json document = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << m.name << "\n" << describe(json);
    // Inside JSON the path stands in escaped form, where a backslash is doubled. Dumping it as a
    // JSON string and cutting off the two quotes gives the spelling to replace.
    const std::string inJson = Json(path).dump();
    // The sections follow the order of the corpus, and the indent of dump(1) is part of the
    // compared bytes; changing either means changing the golden file.
    output +=
        "== " + m.name + "\n" + replaceAll(text.err, path, "@FILE@") +
        replaceAll(document["diagnostics"].dump(1), inJson.substr(1, inJson.size() - 2), "@FILE@") +
        "\n";
  }
  EXPECT_EQ(output, testData("golden/named-places.out"));
}

TEST(DfwConfigMistakes, EveryMisplacedGroupIsItsOwnError) {
  TempDir dir;
  const std::string path =
      dir.write("RSM.xml", configuration("  <RSM>\n"
                                         "    <fast><services>A</services></fast>\n"
                                         "    <local><services>B</services></local>\n"
                                         "    <slow><services>C</services></slow>\n"
                                         "    <quick><services>D</services></quick>\n"
                                         "  </RSM>\n"));
  const ProcessResult r = runTool({"--json", "rsm", path});
  EXPECT_EQ(r.exitCode, 1) << describe(r);
  const Json document = Json::parse(r.out, nullptr, false);
  ASSERT_TRUE(document.is_object()) << r.out;
  EXPECT_EQ(document["result"]["status"], 108);
  std::vector<std::pair<int, std::string>> errors;
  for (const Json& diagnostic : document["diagnostics"]) {
    // Diagnostics of other severities are passed over; the errors themselves must agree in number
    // and order, since the vectors are compared whole.
    if (diagnostic["severity"] == "error") {
      errors.emplace_back(diagnostic["line"].get<int>(), diagnostic["code"].get<std::string>());
    }
  }
  const std::vector<std::pair<int, std::string>> expected{{4, "DfwConfigReaderErrors.105"},
                                                          {6, "DfwConfigReaderErrors.105"},
                                                          {7, "DfwConfigReaderErrors.105"}};
  EXPECT_EQ(errors, expected) << document["diagnostics"].dump(2);
}

// The relative name is tried against both the working directory and the --resource directory.
// Neither holds the file, and the one diagnostic must name both full paths.
TEST(DfwConfigMistakes, MissingFileSaysWhereItWasLookedFor) {
  TempDir dir;
  dir.makeDir("conf");
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const ProcessResult r =
      runTool({"--resource", dir.file("conf"), "--json", "ncc", "NCC.xml"}, options);
  EXPECT_EQ(r.exitCode, 1) << describe(r);
  const Json document = Json::parse(r.out, nullptr, false);
  // An ASSERT, because the next line takes element 0.
  ASSERT_EQ(document["diagnostics"].size(), 1u) << r.out;
  const std::string message = document["diagnostics"][0]["message"];
  EXPECT_THAT(message, HasSubstr(dir.file("NCC.xml")));
  EXPECT_THAT(message, HasSubstr(dir.file("conf/NCC.xml")));
}

}  // namespace
}  // namespace QSK::Testing
