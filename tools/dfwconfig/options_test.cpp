/*
 * Runs parseOptions on command lines given as lists of words and checks what comes back. One
 * helper captures both standard streams around the call and returns them with the status and the
 * filled options. Tests with a table of cases loop over it and stream the case's name into the
 * assertions, so a failure says which row broke. Where parsing should succeed, the tests first
 * assert that no status came back and only then look at the options.
 */
#include "tools/dfwconfig/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QSK::Tools::DfwConfig {
namespace {

// What one call gave: an empty status means that the run goes on and `options` is complete.
struct Parsed {
  std::optional<int> status;
  ToolOptions options;
  std::string out;
  std::string err;
};

// Takes the words by value, because the program's name is put in front of them as argv[0]; the
// cases list only what a user types after it.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "dfwconfig");
  Parsed parsed;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The array has no null pointer behind its last word, unlike the argv of main, so the parser
  // must go by the count alone.
  parsed.status = parseOptions(static_cast<int>(args.size()), args.data(), parsed.options);
  // GoogleTest allows one capture per stream at a time, so both must end here before the next call
  // of parse can start its own.
  parsed.out = ::testing::internal::GetCapturedStdout();
  parsed.err = ::testing::internal::GetCapturedStderr();
  return parsed;
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// The same options in three orders must give the same result, which is why one set of expectations
// serves the whole table.
TEST(OptionsTest, OptionsCountBeforeAndAfterTheCommandWord) {
  static const struct {
    const char* name;
    std::vector<const char*> args;
  } cases[] = {
      {"before",
       {"--json", "-q", "--set", "A=1", "--resource", "/r1", "--set", "B=x=y", "--resource", "/r2",
        "--component", "/c.so", "check", "/d"}},
      {"after",
       {"check", "/d", "--json", "--quiet", "--set", "A=1", "--resource", "/r1", "--set", "B=x=y",
        "--resource", "/r2", "--component", "/c.so"}},
      {"mixed",
       {"--set", "A=1", "--resource", "/r1", "check", "--json", "-q", "/d", "--set", "B=x=y",
        "--component", "/c.so", "--resource", "/r2"}},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    // ASSERT rather than EXPECT: with a status set, the options need not be complete and checking
    // them would only add noise.
    ASSERT_FALSE(parsed.status.has_value()) << c.name << ": " << parsed.err;
    const ToolOptions& o = parsed.options;
    EXPECT_EQ(o.command, Command::kCheck) << c.name;
    EXPECT_EQ(o.argument, std::optional<std::string>("/d")) << c.name;
    EXPECT_EQ(o.format, OutputFormat::kJson) << c.name;
    EXPECT_TRUE(o.quiet) << c.name;
    // In command-line order; a value keeps every "=" after the first.
    EXPECT_EQ(o.settings, (Settings{{"A", "1"}, {"B", "x=y"}})) << c.name;
    EXPECT_EQ(o.resources, (std::vector<std::string>{"/r1", "/r2"})) << c.name;
    EXPECT_EQ(o.componentPath, "/c.so") << c.name;
  }
}

TEST(OptionsTest, CommandWordsChooseTheCommandAndTheRead) {
  static const struct {
    const char* name;
    std::vector<const char*> args;
    Command command;
    // Compared as text with the `name` of the chosen Operation.
    const char* operation;  // null: none
    // nullopt and "" are different results: "check" alone leaves the argument unset, while "check"
    // with an empty word sets it to the empty string.
    std::optional<std::string> argument;
  } cases[] = {
      {"a read", {"ncc"}, Command::kRead, "read_ncc", std::nullopt},
      {"each read", {"rsm"}, Command::kRead, "read_rsm", std::nullopt},
      {"check without DIR", {"check"}, Command::kCheck, nullptr, std::nullopt},
      {"info with KEY", {"info", "version"}, Command::kInfo, nullptr, "version"},
      {"info without KEY", {"info"}, Command::kInfo, nullptr, std::nullopt},
      {"an empty DIR is given", {"check", ""}, Command::kCheck, nullptr, ""},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    ASSERT_FALSE(parsed.status.has_value()) << c.name << ": " << parsed.err;
    EXPECT_EQ(parsed.options.command, c.command) << c.name;
    if (c.operation == nullptr) {
      EXPECT_EQ(parsed.options.operation, nullptr) << c.name;
    } else {
      // Must stop the test on null, since the next line dereferences the pointer.
      ASSERT_NE(parsed.options.operation, nullptr) << c.name;
      EXPECT_STREQ(parsed.options.operation->name, c.operation) << c.name;
    }
    EXPECT_EQ(parsed.options.argument, c.argument) << c.name;
    // None of these cases gives an option, so the defaults must still stand.
    EXPECT_EQ(parsed.options.format, OutputFormat::kText) << c.name;
    EXPECT_TRUE(parsed.options.settings.empty()) << c.name;
  }
}

// A command word can also be a FILE, a DIR, a KEY or an option's value.
TEST(OptionsTest, WordsOfOtherCommandsAreArgumentsAfterTheCommand) {
  // Only the first free word chooses the command: in "rsm rsm check" the first "rsm" picks the
  // read, and the files are "rsm" and "check".
  static const struct {
    const char* name;
    std::vector<const char*> args;
    Command command;
    std::vector<std::string> files;
    std::optional<std::string> argument;
    std::string componentPath;
  } cases[] = {
      {"a FILE", {"ncc", "info"}, Command::kRead, {"info"}, std::nullopt, ""},
      {"FILEs", {"rsm", "rsm", "check"}, Command::kRead, {"rsm", "check"}, std::nullopt, ""},
      {"a KEY", {"info", "ncc"}, Command::kInfo, {}, "ncc", ""},
      {"a DIR", {"check", "lsp"}, Command::kCheck, {}, "lsp", ""},
      {"an option's value",
       {"--component", "check", "sdc"},
       Command::kRead,
       {},
       std::nullopt,
       "check"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    ASSERT_FALSE(parsed.status.has_value()) << c.name << ": " << parsed.err;
    EXPECT_EQ(parsed.options.command, c.command) << c.name;
    EXPECT_EQ(parsed.options.files, c.files) << c.name;
    // A read takes FILEs, and only check and info a DIR or KEY.
    if (c.command != Command::kRead) {
      EXPECT_EQ(parsed.options.argument, c.argument) << c.name;
    }
    // In "--component check sdc" the option takes "check" as its value, which leaves "sdc" to be
    // the command.
    EXPECT_EQ(parsed.options.componentPath, c.componentPath) << c.name;
  }
}

// An empty command line is a usage error, but --version lifts the need for a command: parsing
// succeeds and the command stays kNone.
TEST(OptionsTest, VersionNeedsNoCommand) {
  const Parsed parsed = parse({"--version"});
  ASSERT_FALSE(parsed.status.has_value()) << parsed.err;
  EXPECT_TRUE(parsed.options.version);
  EXPECT_EQ(parsed.options.command, Command::kNone);
}

// Covers a missing or unknown word, a malformed KEY=VALUE and an option that ends the line without
// its value. "=1" fails because its key is empty.
TEST(OptionsTest, BadUsageEndsTheRunWithStatusTwoOnStandardError) {
  static const struct {
    const char* name;
    std::vector<const char*> args;
  } cases[] = {
      {"no command", {}},
      {"only options", {"--json"}},
      {"an unknown command", {"nccc"}},
      {"an unknown option", {"--jsn", "ncc"}},
      {"--set without =", {"--set", "A", "ncc"}},
      {"--set without a key", {"--set", "=1", "ncc"}},
      {"--set without a value", {"ncc", "--set"}},
      {"--resource without DIR", {"ncc", "--resource"}},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    EXPECT_EQ(parsed.status, std::optional<int>(2)) << c.name;
    EXPECT_FALSE(parsed.err.empty()) << c.name;
    // Nothing may reach standard output, so that a program reading the outcome there does not take
    // an error text for it.
    EXPECT_TRUE(parsed.out.empty()) << c.name << ": " << parsed.out;
  }
}

// Help needs no command either, and both spellings must give it.
TEST(OptionsTest, HelpEndsTheRunWithStatusZeroOnStandardOutput) {
  for (const char* help : {"--help", "-h"}) {
    const Parsed parsed = parse({help});
    EXPECT_EQ(parsed.status, std::optional<int>(0)) << help;
    EXPECT_TRUE(parsed.err.empty()) << help << ": " << parsed.err;
    // The commands, and the framework environment keys the reads consult.
    for (const char* word : {"rsm", "dsc", "sdc", "ncc", "check", "info", "RemotingNCConfigFile",
                             "Resource", "Exit status"}) {
      EXPECT_NE(parsed.out.find(word), std::string::npos) << help << ": " << word;
    }
  }
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
