/*
 * Two routes bring each bad-input case to the same check: one places the input in a temporary
 * directory, runs the command-line tool on it and parses the printed JSON, the other reads it
 * in-process on a new reader. Both hand the JSON to expectOutcome. The in-process route then reads
 * a valid example on the same reader and compares it with the baseline that readExamples stored in
 * good_, so readExamples must run first.
 */
#include "tests/hardening/bad_input_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "qsk/environment.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {

std::string nccDescribing(const std::string& description) {
  return configuration("<node_classes><n><description>" + description +
                       "</description></n></node_classes>\n");
}

// `value` goes in unescaped, so `&x;` or a stray byte reaches the parser as it is.
std::string withValue(const std::string& leaf, const std::string& value) {
  return configuration("<" + leaf + ">" + value + "</" + leaf + ">\n");
}

void expectOutcome(const BadInput& input, const std::string& path, const Json& outcome) {
  const Json& result = outcome["result"];
  EXPECT_EQ(result["status"], input.status) << input.name << ": " << outcome.dump();
  const std::string text = result["text"].get<std::string>();
  EXPECT_NE(text.find(input.text), std::string::npos) << input.name << ": " << text;
  if (input.status != 0) {
    EXPECT_NE(text.find(path), std::string::npos) << input.name << ": the file is not named";
  }
  const Json& records = outcome["records"];
  // A wrong count must end the check here, because the loop below indexes `records` without a
  // bound check.
  ASSERT_EQ(records.size(), input.records) << input.name << ": " << records.dump();
  for (const Field& field : input.fields) {
    // A pointer that finds nothing yields null, so a missing field fails the comparison instead of
    // throwing.
    EXPECT_EQ(records[field.record].value(Json::json_pointer(field.pointer), Json()), field.value)
        << input.name << ": record " << field.record << " " << field.pointer;
  }
}

ProcessResult runToolGuarded(const std::vector<std::string>& args,
                             const std::vector<std::string>& wrapper, int seconds) {
  ProcessOptions options;
  options.timeoutSeconds = seconds;
  if (wrapper.empty()) return runToolAt(toolPath(), args, options);
  // Wrapper {setpriv, --reuid=65534} and args {--version} run setpriv with --reuid=65534, the
  // tool's path, --version.
  std::vector<std::string> wrapped(wrapper.begin() + 1, wrapper.end());
  wrapped.push_back(toolPath());
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return runToolAt(wrapper.front(), wrapped, options);
}

Json toolJson(const std::vector<std::string>& args, int exitCode, const std::string& name,
              const std::vector<std::string>& wrapper) {
  const ProcessResult r = runToolGuarded(args, wrapper);
  EXPECT_EQ(r.exitCode, exitCode) << name << "\n" << describe(r);
  EXPECT_EQ(r.err, "") << name;
  // With exceptions off, output that is not JSON comes back as a discarded value, which callers
  // must test for before indexing it.
  Json parsed = Json::parse(r.out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << name << "\n" << describe(r);
  return parsed;
}

void expectEachThroughTheTool(const std::vector<BadInput>& cases) {
  for (const BadInput& c : cases) {
    const TempDir dir;
    const std::string path = c.place(dir);
    std::vector<std::string> args = {"--json", c.command, path};
    for (const auto& [key, value] : c.settings) {
      args.insert(args.end(), {"--set", key + "=" + value});
    }
    // The exit code tells only success from failure: status 110 exits with 1 and shows its number
    // in the JSON alone.
    const Json outcome = toolJson(args, c.status == 0 ? 0 : 1, c.name);
    if (!outcome.is_discarded()) expectOutcome(c, path, outcome);
  }
}

void BadInputFixture::readExamples() {
  for (const ExampleRead& read : kExampleReads) {
    const std::string path =
        examples_.write(read.file, readFile(examplesDirectory() + "/" + read.file));
    examplePaths_[read.command] = path;
    ReaderHandle reader = makeReader();
    Json& good = good_[read.command];
    good = readAsJson(*reader, read.command, path);
    ASSERT_EQ(good["result"]["status"], 0) << good.dump();
  }
}

void BadInputFixture::expectNextReadWorks(const ReaderHandle& reader, const std::string& command,
                                          const std::string& after) {
  const Json next = readAsJson(*reader, command, examplePaths_[command]);
  const Json& good = good_[command];
  EXPECT_EQ(next["result"], good["result"]) << "the read after " << after;
  if (command != "rsm") {
    EXPECT_EQ(next["records"], good["records"]) << "the read after " << after;
    return;
  }
  for (const Json& record : good["records"]) {
    EXPECT_NE(std::find(next["records"].begin(), next["records"].end(), record),
              next["records"].end())
        << "the read after " << after << " lacks " << record.dump();
  }
}

void BadInputFixture::expectEachInProcess(const std::vector<BadInput>& cases) {
  for (const BadInput& c : cases) {
    const TempDir dir;
    const std::string path = c.place(dir);
    ReaderHandle reader = makeReader();
    for (const auto& [key, value] : c.settings) setQSKEnvValue_22_9(key, value);
    expectOutcome(c, path, readAsJson(*reader, c.command, path));
    // Reset before the next read, or a limit of 1000 bytes set by a case would also apply to the
    // example. A failed ASSERT in expectOutcome returns only from there, so this line still runs.
    resetEnvironment();
    expectNextReadWorks(reader, c.command, c.name);
  }
}

}  // namespace QSK::Testing::Hardening
