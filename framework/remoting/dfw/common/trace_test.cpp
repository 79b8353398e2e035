/*
 * Checks the trace facility at two levels. Token parsing, name shortening and the small helpers
 * are called directly in the test process. Whatever depends on the evaluated masks runs in a new
 * probe process for each setting, because a process evaluates its masks once and keeps them. For
 * those tests runTracing starts the probe with a list of steps, then separates its answers on
 * standard error from the trace lines on standard output, and the tests compare both.
 */
#include "framework/remoting/dfw/common/trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Testing::splitLines;
using Testing::runProbe;

// Both masks start at 0 because parse_trace_value only ORs bits in; what they hold afterwards is
// exactly what the value contributed.
struct Masks {
  std::uint64_t categories = 0;
  std::uint64_t formats = 0;
};

// Bypasses evaluate_trace_masks, so the `ap` bit that a process starts with appears here only when
// the value names it.
Masks parse(std::string_view value) {
  Masks masks;
  detail::parse_trace_value(value, masks.categories, masks.formats);
  return masks;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

TEST(TraceTables, CategoryCodesTakeConsecutiveBitsRowByRow) {
  static const struct {
    const char* codes;
    // Bit of the row's first code; each later code takes the next one. In the row that starts at
    // 4, "HN" comes third and must give 1 << 6.
    int firstBit;
  } rows[] = {
      {"ts tc ds dc", 0},
      {"UT IM HN DS AG SD RK EL", 4},
      {"ma gr kr rb pi rp rn sp sn co pc ru si sm tr pm xl sl ca gs", 12},
      {"em ri hl pd ks kt sd mn kc ki ck ep cr bm ic ss rr dr sr nr", 32},
      {"ar cc nc di sa qa ap", 56},
  };
  // `count` and `all` work together: 4 + 8 + 20 + 20 + 7 codes must be 59, and their bits must
  // fill every position but the five without a code. Two codes sharing a bit would leave a gap in
  // `all`.
  int count = 0;
  std::uint64_t all = 0;
  for (const auto& row : rows) {
    int bit = row.firstBit;
    for (const auto& code : words(row.codes)) {
      const Masks masks = parse(code);
      EXPECT_EQ(masks.categories, std::uint64_t{1} << bit) << code;
      // Format codes are looked up first, so a category code that also stood in the format table
      // would set a format bit and never reach its category.
      EXPECT_EQ(masks.formats, 0u) << code;
      all |= masks.categories;
      ++bit;
      ++count;
    }
  }
  EXPECT_EQ(count, 59);
  // Bits 52 to 55 and 63 have no code.
  EXPECT_EQ(all, ~(std::uint64_t{0xF} << 52 | std::uint64_t{1} << 63));
}

// Ties the spelled codes to the named constants, which trace.h writes as separate literals that
// could drift from the positions in the code tables.
TEST(TraceTables, FormatCodesAndNamedBits) {
  static const struct {
    const char* code;
    std::uint64_t category;
    std::uint64_t format;
  } cases[] = {
      {"Yl", 0, trace_format::Yl},   {"Np", 0, trace_format::Np},   {"Yt", 0, trace_format::Yt},
      {"Ys", 0, trace_format::Ys},   {"Nf", 0, trace_format::Nf},   {"Yd", 0, trace_format::Yd},
      {"Yh", 0, trace_format::Yh},   {"UT", trace_category::UT, 0}, {"tr", trace_category::tr, 0},
      {"cr", trace_category::cr, 0}, {"rr", trace_category::rr, 0}, {"dr", trace_category::dr, 0},
      {"sr", trace_category::sr, 0}, {"nr", trace_category::nr, 0}, {"qa", trace_category::qa, 0},
      {"ap", trace_category::ap, 0},
  };
  std::uint64_t formats = 0;
  for (const auto& c : cases) {
    const Masks masks = parse(c.code);
    EXPECT_EQ(masks.categories, c.category) << c.code;
    EXPECT_EQ(masks.formats, c.format) << c.code;
    formats |= masks.formats;
  }
  // Seven format codes on bits 0 to 6 give 0x7f, so a format code missing from the cases would
  // show here.
  EXPECT_EQ(formats, 0x7fu);
  // Literal values catch a constant and its table entry moving together, which the comparisons in
  // the loop would accept.
  EXPECT_EQ(trace_category::UT, 0x10u);
  EXPECT_EQ(trace_category::qa | trace_category::nr, 0x2008000000000000u);
  EXPECT_EQ(trace_category::rr | trace_category::tr, 0x1000004000000u);
}

// The limit is tested from both sides. "abcdefghijklmnop" has 16 characters and stops the reading
// before `cr`; with 15 it is merely an unknown token and `cr` is still read. Bits found before the
// stop stay set. In " UT:UT :cr\n" each token carries a blank or newline, so none equals a code.
TEST(TraceTokens, ReadingFollowsTheBufferRules) {
  const std::uint64_t UT = trace_category::UT;
  const std::uint64_t cr = trace_category::cr;
  static const struct {
    const char* name;
    std::string value;
    std::uint64_t categories;
    std::uint64_t formats;
  } cases[] = {
      {"empty value", "", 0, 0},
      {"two categories", "UT:cr", UT | cr, 0},
      {"leading empty tokens match nothing", "::UT", UT, 0},
      {"trailing colon", "UT:", UT, 0},
      {"empty token in the middle", "UT::cr", UT | cr, 0},
      {"16 characters end the reading", "UT:abcdefghijklmnop:cr", UT, 0},
      {"15 characters are a token", "UT:abcdefghijklmno:cr", UT | cr, 0},
      {"long first token ignores all", "abcdefghijklmnopqrstuvwxyz:UT", 0, 0},
      {"long last token", "cr:UTUTUTUTUTUTUTUT", cr, 0},
      {"case matters", "ut:Ut:uT:CR", 0, 0},
      {"blanks are not trimmed", " UT:UT :cr\n", 0, 0},
      {"codes do not match inside tokens", "UTcr:YlNp", 0, 0},
      {"repeating changes nothing", "UT:UT:Yl:Yl", UT, trace_format::Yl},
      {"formats and categories mixed", "Yl:Np:Yt:Ys:Nf:Yd:Yh:UT", UT, 0x7f},
      {"bytes that are not text", "\xff\xfe:UT:\x01\x80\xc3:\xe2\x82", UT, 0},
      {"a long token of non-text bytes", std::string(20, '\xff') + ":UT", 0, 0},
  };
  for (const auto& c : cases) {
    const Masks masks = parse(c.value);
    EXPECT_EQ(masks.categories, c.categories) << c.name;
    EXPECT_EQ(masks.formats, c.formats) << c.name;
  }
}

// Each case exercises a different cut. The blank inside "std::map<std::basic_string<char>, int>"
// is in brackets and must not start the name. "operator bool" must keep its own blank, or the
// result would be just "bool". In "my_operator" the underscore before "operator" shows that it is
// no keyword. A name without parameter list or return type comes back unchanged.
TEST(TraceFunctionName, ShowsTheQualifiedNameOnly) {
  static const struct {
    const char* pretty;
    const char* name;
  } cases[] = {
      {"std::int32_t QSK::Framework::Remoting::get_remoting_mode()",
       "QSK::Framework::Remoting::get_remoting_mode"},
      {"QSKResult_22_9 QSK::Framework::Remoting::DfwConfigReader::read_ncc(icu::UnicodeString&, "
       "QSKSequence<QSK::Framework::Remoting::NodeClassInfo>&)",
       "QSK::Framework::Remoting::DfwConfigReader::read_ncc"},
      {"virtual int QSK::A::B::f(std::string&, int) const", "QSK::A::B::f"},
      {"static std::vector<int>* QSK::A::B::g()", "QSK::A::B::g"},
      {"std::pair<int, T> QSK::A::B::h(T) && [with T = std::__cxx11::basic_string<char>]",
       "QSK::A::B::h"},
      {"std::map<std::basic_string<char>, int> QSK::C<int, char>::m(void (*)(int))",
       "QSK::C<int, char>::m"},
      {"QSK::A::B::B()", "QSK::A::B::B"},
      {"QSK::A::B::~B()", "QSK::A::B::~B"},
      {"QSK::A::B::f(std::string&, int) const::<lambda(int)>", "QSK::A::B::f::<lambda(int)>"},
      {"void QSK::A::{anonymous}::anon()", "QSK::A::{anonymous}::anon"},
      {"bool QSK::A::B::operator<(const QSK::A::B&) const", "QSK::A::B::operator<"},
      {"void QSK::A::B::operator()(int)", "QSK::A::B::operator()"},
      {"QSK::A::B::operator bool() const", "QSK::A::B::operator bool"},
      {"QSK::A::B::operator std::string() const", "QSK::A::B::operator std::string"},
      {"int QSK::A::my_operator(int)", "QSK::A::my_operator"},
      {"int main(int, char**)", "main"},
      {"probe::trace_message", "probe::trace_message"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::qualified_function_name(c.pretty), c.name) << c.pretty;
  }
}

// The mixed paths need the later separator of either kind: cutting "src/dfw\\common/trace.cpp" at
// its last backslash would leave "common/trace.cpp". A path that ends in a separator gives an
// empty name.
TEST(TraceElements, BaseFileNameCutsAtEitherSeparator) {
  static const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"/work/framework/remoting/dfw/common/trace.cpp", "trace.cpp"},
      {"C:\\src\\dfw\\common\\trace.cpp", "trace.cpp"},
      {"src/dfw\\common/trace.cpp", "trace.cpp"},
      {"src\\dfw/common\\trace.cpp", "trace.cpp"},
      {"trace.cpp", "trace.cpp"},
      {"dir/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(get_base_file_name(c.path), c.base) << c.path;
}

TEST(TraceElements, ThreadIdsDifferBetweenThreads) {
  const long mine = get_thread_id();
  // Starts equal to `mine`, so the test fails if the thread does not store its id.
  long other = mine;
  // The join makes the thread's write visible before `other` is read. The calling thread is alive
  // throughout, so the two ids cannot be one id used again.
  std::thread([&other] { other = get_thread_id(); }).join();
  // get_thread_id gets its number from strtol, which gives 0 when the id's text does not begin
  // with one.
  EXPECT_NE(mine, 0);
  EXPECT_EQ(get_thread_id(), mine);
  EXPECT_NE(other, mine);
  const std::int64_t before = get_time_usec();
  // Equality is allowed because both readings may fall within the same microsecond.
  EXPECT_LE(before, get_time_usec());
}

// Eight bytes hold seven characters and the terminator. For "12345678" vsnprintf reports 8, which
// is not below the size, so the result is -1 while the buffer keeps the first seven characters.
TEST(TraceSprintf, ReportsWhatFitsAndWhatDoesNot) {
  char buffer[8];
  EXPECT_EQ(trace_sprintf(buffer, sizeof buffer, "%s=%d", "ab", 42), 5);
  EXPECT_STREQ(buffer, "ab=42");
  EXPECT_EQ(trace_sprintf(buffer, sizeof buffer, "%s", "1234567"), 7);
  EXPECT_EQ(trace_sprintf(buffer, sizeof buffer, "%s", "12345678"), -1);
  EXPECT_STREQ(buffer, "1234567");
}

// The probe's own answers: "pid N" first, then one line per further step.
struct ProbeRun {
  // Kept as text for building patterns and file names; empty when the first answer was not a "pid
  // " line.
  std::string pid;
  std::vector<std::string> answers;
  std::vector<std::string> out;
};

// Puts a "pid" step in front of the caller's steps, so that expected lines can name the process.
// That step must leave the masks unevaluated, since EnvironmentChoosesCategoriesAndLineElements
// expects 0x0 from the first "format". A nullopt in `debug` runs the probe without the variable,
// which differs from an empty value.
ProbeRun runTracing(const std::optional<std::string>& debug, const std::vector<std::string>& steps,
                    const std::string& workingDirectory = "") {
  std::vector<std::string> all = {"pid"};
  all.insert(all.end(), steps.begin(), steps.end());
  const auto result = runProbe(all, {{"DEBUG_REMOTEBRIDGE", debug}}, workingDirectory);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
  // stand in a function that returns one.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ProbeRun run;
  run.answers = splitLines(result.err);
  // rfind from position 0 tests for a prefix: "pid 42" gives "42" and leaves the list. Another
  // first answer stays in `answers`, where the comparison of a test exposes it.
  if (!run.answers.empty() && run.answers.front().rfind("pid ", 0) == 0) {
    run.pid = run.answers.front().substr(4);
    run.answers.erase(run.answers.begin());
  }
  run.out = splitLines(result.out);
  return run;
}

// "format" stands on both sides of "categories" to show the format mask before and after
// evaluation. The "%s%n" in the message must come out literally, which shows that message text is
// not used as a printf format.
const std::vector<std::string> kTraceSteps = {"format", "categories", "format",
                                              "trace:hello 100%s%n"};

// The location element of the probe's trace point.
const std::string kAt = R"(\[utility_probe\.cpp:\d+\]\.probe::trace_message: )";
// Also serves as a regular expression as it stands, since it holds no character that is special
// there.
const std::string kMessage = R"(hello 100%s%n)";

TEST(TraceProcess, EnvironmentChoosesCategoriesAndLineElements) {
  static const struct {
    const char* name;
    std::optional<std::string> debug;
    // Includes the `ap` bit that is on by default: UT alone gives 0x4000000000000000 | 0x10. The
    // format column adds up the same way, so Ys and Yt give 0x8 | 0x4 = 0xc.
    const char* categories;
    const char* format;
    std::optional<std::string> line;  // a regular expression; PID is the probe's
  } cases[] = {
      {"unset", std::nullopt, "0x4000000000000000", "0x0", std::nullopt},
      {"empty", "", "0x4000000000000000", "0x0", std::nullopt},
      {"UT alone", "UT", "0x4000000000000010", "0x0", kAt + R"(pid\[PID\] )" + kMessage},
      {"time stamp and thread id", "UT:Ys:Yt", "0x4000000000000010", "0xc",
       R"(\[\d+\] )" + kAt + R"(pid\[PID\] tid\[\d+\] )" + kMessage},
      {"no location, no pid", "UT:Nf:Np", "0x4000000000000010", "0x12", " " + kMessage},
      {"no location", "Nf:UT", "0x4000000000000010", "0x10", R"(pid\[PID\] )" + kMessage},
      {"no pid", "Np:UT", "0x4000000000000010", "0x2", kAt + " " + kMessage},
      {"Yd and Yh change no line", "Yd:Yh:UT", "0x4000000000000010", "0x60",
       kAt + R"(pid\[PID\] )" + kMessage},
      {"empty tokens first", "::UT", "0x4000000000000010", "0x0",
       kAt + R"(pid\[PID\] )" + kMessage},
      {"a long token ends the reading", "UT:abcdefghijklmnop:cr:Nf", "0x4000000000000010", "0x0",
       kAt + R"(pid\[PID\] )" + kMessage},
      {"another case is another code", "ut:Nf", "0x4000000000000000", "0x10", std::nullopt},
      {"Yl without a category prints nothing", "Yl", "0x4000000000000000", "0x1", std::nullopt},
      {"RSM reader codes", "rr:tr", "0x4001000004000000", "0x0", std::nullopt},
      {"bytes that are not text", "\xff\x80:UT:\xc3", "0x4000000000000010", "0x0",
       kAt + R"(pid\[PID\] )" + kMessage},
  };
  for (const auto& c : cases) {
    const ProbeRun run = runTracing(c.debug, kTraceSteps);
    // The format mask is 0 until the first category test evaluates it.
    const std::vector<std::string> answers = {"format 0x0",
                                              std::string("categories ") + c.categories,
                                              std::string("format ") + c.format, "trace"};
    EXPECT_EQ(run.answers, answers) << c.name;
    if (!c.line) {
      EXPECT_TRUE(run.out.empty()) << c.name;
      continue;
    }
    // Fatal, because front() below needs a line to exist.
    ASSERT_EQ(run.out.size(), 1u) << c.name;
    // The process id is known only after the run, so the upper-case placeholder is filled in here;
    // the lower-case "pid" of the element's label is not touched. regex_match has to cover the
    // whole line, so an unexpected extra element fails too.
    const std::string pattern = std::regex_replace(*c.line, std::regex("PID"), run.pid);
    EXPECT_TRUE(std::regex_match(run.out.front(), std::regex(pattern)))
        << c.name << ": " << run.out.front();
  }
}

// The first "categories" step fixes the masks. Changing the variable inside the running probe
// afterwards must alter neither the masks nor the output, so "x" still prints under UT. With Nf
// and Np no element is left, only the blank that precedes each message.
TEST(TraceProcess, MasksAreEvaluatedOncePerProcess) {
  const ProbeRun run = runTracing(
      "UT:Nf:Np", {"categories", "set:DEBUG_REMOTEBRIDGE=cr", "categories", "format", "trace:x"});
  const std::vector<std::string> answers = {
      "categories 0x4000000000000010", "set DEBUG_REMOTEBRIDGE=cr", "categories 0x4000000000000010",
      "format 0x12", "trace"};
  EXPECT_EQ(run.answers, answers);
  EXPECT_EQ(run.out, std::vector<std::string>{" x"});
}

// Mirrors the "%05d" of emit_trace_line: five digits is a minimum width, so "42" gives DBG_00042
// and a longer id is not cut. setw affects only the next item written, so it has to follow "DBG_".
std::string dbgFileName(const std::string& pid) {
  std::ostringstream name;
  name << "DBG_" << std::setw(5) << std::setfill('0') << pid;
  return name.str();
}

TEST(TraceProcess, YlCopiesEachLineToTheProcessFile) {
  const QSK::Testing::TempDir directory;
  // The copy's name is relative, so the temporary directory must be the probe's working directory
  // for the file to land there.
  const ProbeRun run = runTracing("UT:Yl", {"trace:first", "trace:second %d"}, directory.path());
  // Both fatal checks protect what follows: the indexing of `out` and the file name built from the
  // pid.
  ASSERT_EQ(run.out.size(), 2u);
  ASSERT_FALSE(run.pid.empty());
  const std::string name = dbgFileName(run.pid);
  // The file must hold both lines in order and nothing else, which shows that the second one was
  // appended rather than replacing the first.
  EXPECT_EQ(QSK::Testing::readFile(directory.file(name)), run.out[0] + "\n" + run.out[1] + "\n");
  EXPECT_NE(run.out[1].find(" second %d"), std::string::npos);
}

// Yl selects the copy but enables no category. emit_trace_line returns at its category test before
// it reaches the file, so not even an empty DBG_ file may appear.
TEST(TraceProcess, NoFileWithoutAnEnabledCategory) {
  const QSK::Testing::TempDir directory;
  const ProbeRun run = runTracing("Yl:cr", {"trace:first"}, directory.path());
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

}  // namespace
}  // namespace QSK::Framework::Remoting
