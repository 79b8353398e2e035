// Bad inputs, through dfwconfig and in-process: each gives a clear result
// (the file, and for a syntax fault its line and column, named in the text),
// nothing crashes or hangs, and in-process the next read on the same reader
// object still works. The tests that read DSC files run as a private host, so
// that the IP-version decision asks nothing of the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qsk/environment.h"
#include "qsk/services/system_utils.h"
#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/platform_facts.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

using QSK::Framework::Remoting::RKPathInfo;
using QSK::Util::SystemUtils::QSKIFileUtilsInterface;
using QSK::Util::SystemUtils::QSKIPathUtilsInterface;

// Component codes (table "DfwConfigReaderErrors").
constexpr std::int32_t kDscNotTwoAddresses = 110;
constexpr std::int32_t kDscUnresolvable = 112;
constexpr std::int32_t kRsmErrors = 108;

// read_ncc puts three built-in node classes in front of the file's.
std::size_t builtInRecords(const std::string& command) { return command == "ncc" ? 3 : 0; }

// `value` goes in as text, so it can lie outside the range of every integer type or carry blanks
// around the number.
std::string nccLimit(const std::string& value) {
  return configuration("<node_classes><n><max_processes type=\"int\">" + value +
                       "</max_processes></n></node_classes>\n");
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Each entity holds ten of the one before: lol1 stands for 10 times "lol", lol2 for 100 times and
// lol9 for 10^9 times, about 3 GB of text from a file below 1 KB. A parser that expanded it would
// have to produce all of that; the case wants the refusal at 2:1, where the DOCTYPE starts.
const std::string kBillionLaughs =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE configuration [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
    " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
    " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
    " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
    " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
    " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
    "]>\n"
    "<configuration><node_classes><n><description>&lol9;</description></n></node_classes>"
    "</configuration>\n";

const std::vector<BadInput>& badInputs() {
  // Static because the device case keeps only a pointer into this string (`text` is a const
  // char*), and the table lives on after this call.
  static const std::string deviceReason =
      std::string(platformFacts().characterDevice) + ": is not a regular file";
  // Built in a lambda, so that a case the platform cannot have is dropped before the table becomes
  // const.
  static const std::vector<BadInput> cases = [] {
    std::vector<BadInput> all = {
        {"UTF-8 byte-order mark: accepted",
         "sdc",
         +[](const TempDir& d) {
           // The three bytes of the mark stand before everything else in the file and must show up
           // neither in the name nor in the value of the record.
           return d.write("in.xml", "\xEF\xBB\xBF" + withValue("root", "/opt/qsk"));
         },
         0,
         "success",
         1,
         {{0, "/variable", "root"}, {0, "/value", "/opt/qsk"}}},
        {"bytes that are not UTF-8 in a value", "sdc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("v", "a\377b\303(")); },
         kSyntaxError, ":3:5: byte 0xFF is not part of a well-formed UTF-8 character", 0},
        {"an overlong form", "sdc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("v", "a\xC0\xBC")); },
         kSyntaxError, ":3:5: byte 0xC0 is not part of a well-formed UTF-8 character", 0},
        {"an encoded surrogate", "sdc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("v", "\xED\xA0\x80")); },
         kSyntaxError, ":3:4: byte 0xED is not part of a well-formed UTF-8 character", 0},
        {"U+FFFF in a name", "sdc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("v\xEF\xBF\xBF", "x")); },
         kSyntaxError, ":3:3: character U+FFFF is not allowed in XML", 0},
        {"U+FFFE in a value", "sdc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("v", "x\xEF\xBF\xBE")); },
         kSyntaxError, ":3:5: character U+FFFE is not allowed in XML", 0},
        {"\"--\" inside a comment", "ncc",
         +[](const TempDir& d) {
           // The second "--" of `<!-- max -- 8 -->` starts at column 10. The last number of the
           // case is the record count: for ncc it is 3 even though the read fails, because the
           // built-in node classes are there and the file's are not.
           return d.write("in.xml",
                          configuration("<!-- max -- 8 -->\n<node_classes><n><max_processes "
                                        "type=\"int\">8</max_processes></n></node_classes>\n"));
         },
         kSyntaxError, ":3:10: \"--\" inside a comment", 3},
        {"a comment ending in \"--->\"", "sdc",
         +[](const TempDir& d) {
           // The fault is placed at the first of the three dashes, which in `<v>x<!-- y --->` is
           // column 12.
           return d.write("in.xml", configuration("<v>x<!-- y ---></v>\n"));
         },
         kSyntaxError, ":3:12: a comment must not end in \"--->\"", 0},
        {"an XML declaration without version", "sdc",
         +[](const TempDir& d) {
           return d.write("in.xml", "<?xml encoding=\"UTF-8\"?>\n<configuration/>\n");
         },
         kSyntaxError, ":1:7: the XML declaration must begin with the version", 0},
        {"standalone other than yes or no", "sdc",
         +[](const TempDir& d) {
           // The position is that of the value inside the quotes, not of the attribute:
           // `standalone` starts at column 21, its value at column 33.
           return d.write("in.xml", "<?xml version=\"1.0\" standalone=\"1\"?>\n<configuration/>\n");
         },
         kSyntaxError, ":1:33: standalone \"1\" is neither \"yes\" nor \"no\"", 0},
        {"\"]]>\" in an attribute value: accepted",
         "sdc",
         +[](const TempDir& d) {
           // XML bars "]]>" from element text but not from attribute values, so the name holds it
           // raw while the text has to spell it `]]&gt;`. Both must come back as "]]>".
           return d.write("in.xml", configuration("<e name=\"a]]>b\">x]]&gt;</e>\n"));
         },
         0,
         "success",
         1,
         {{0, "/variable", "a]]>b"}, {0, "/value", "x]]>"}}},
        {"a NUL byte", "sdc",
         +[](const TempDir& d) {
           // The NUL is appended as a char, since inside the literal it would end the C string
           // that std::string is built from. `<configuration><v>x` fills 19 columns, so the fault
           // is at 20.
           return d.write("in.xml",
                          std::string("<configuration><v>x") + '\0' + "y</v></configuration>\n");
         },
         kSyntaxError, ":1:20: control character U+0000 is not allowed in XML", 0},
        {"nesting of 100,000 elements", "ncc",
         +[](const TempDir& d) {
           // `<configuration>` is level 1 and fills 15 columns. The next 255 `<a>` of 3 columns
           // each reach level 256 at column 780, so the 256th `<a>`, which starts at column 781,
           // is the one refused.
           return d.write("in.xml", "<configuration>" + repeated("<a>", 100000) + "x" +
                                        repeated("</a>", 100000) + "</configuration>\n");
         },
         kSyntaxError, ":1:781: elements nested deeper than 256 levels", 3},
        {"an integer above the 64-bit range", "ncc",
         +[](const TempDir& d) { return d.write("in.xml", nccLimit("9223372036854775808")); },
         kSyntaxError, "is out of the 64-bit integer range", 3},
        {"an integer below the 64-bit range", "ncc",
         +[](const TempDir& d) { return d.write("in.xml", nccLimit(" -9223372036854775809 ")); },
         kSyntaxError, "is out of the 64-bit integer range", 3},
        {"the largest 64-bit integer: its low 32 bits",
         "ncc",
         +[](const TempDir& d) { return d.write("in.xml", nccLimit("9223372036854775807")); },
         0,
         "success",
         4,
         {{3, "/nodeClass", "n"}, {3, "/maxProcesses", -1}}},
        {"entity definitions are refused, never expanded", "ncc",
         +[](const TempDir& d) { return d.write("in.xml", kBillionLaughs); }, kSyntaxError,
         ":2:1: document type declarations are not allowed", 3},
        {"an external entity", "sdc",
         +[](const TempDir& d) {
           return d.write("in.xml",
                          "<!DOCTYPE c [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                          "<configuration><v>&x;</v></configuration>\n");
         },
         kSyntaxError, ":1:1: document type declarations are not allowed", 0},
        {"an entity that no declaration defines", "sdc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("v", "&x;")); }, kSyntaxError,
         ":3:4: undefined entity \"&x;\"", 0},
        {"a directory", "ncc", +[](const TempDir& d) { return d.makeDir("NCC.xml"); }, kFileRefused,
         "NCC.xml: is a directory", 3},
        {"a FIFO", "ncc",
         +[](const TempDir& d) {
           // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
           // lambda must return a string. Nothing writes to the FIFO, so a read that simply opened
           // it would block; for the tool only the time guard would end that.
           std::string path = d.file("NCC.xml");
           EXPECT_EQ(runProcess({"/usr/bin/mkfifo", path}).exitCode, 0) << path;
           return path;
         },
         kFileRefused, "NCC.xml: is not a regular file", 3},
        {"a character device", "sdc",
         +[](const TempDir&) { return std::string(platformFacts().characterDevice); }, kFileRefused,
         deviceReason.c_str(), 0},
        {"a file above the size limit",
         "sdc",
         +[](const TempDir& d) {
           // The value alone is twice the limit that the case's own setting imposes. The expected
           // text starts at "bytes" and so leaves out the exact size, which depends on what
           // configuration() puts around the value.
           return d.write("in.xml", withValue("v", std::string(2000, 'x')));
         },
         kFileRefused,
         "bytes, more than the limit of 1000 bytes (QSKConfigMaxFileBytes)",
         0,
         {},
         {{"QSKConfigMaxFileBytes", "1000"}}},
        // A sparse file: refused by its size before a byte of it is read.
        {"a file above the default size limit of 128 MiB", "sdc",
         +[](const TempDir& d) {
           // The small document grows to one byte above the limit: 128 << 20 is 134217728, and one
           // more gives the 134217729 of the expected text.
           std::string path = d.write("in.xml", withValue("v", "x"));
           std::filesystem::resize_file(path, (std::uintmax_t{128} << 20) + 1);
           return path;
         },
         kFileRefused,
         "has 134217729 bytes, more than the limit of 134217728 bytes (QSKConfigMaxFileBytes)", 0},
        {"a DSC port beyond the integer range reads as 0",
         "dsc",
         +[](const TempDir& d) {
           // The overflow is no error: the read succeeds, only the first port becomes 0, and 7002
           // from the same value is kept.
           return d.write("in.xml", withValue("s", "127.0.0.1!99999999999,127.0.0.1!7002"));
         },
         0,
         "success",
         1,
         {{0, "/firstPort", 0}, {0, "/secondPort", 7002}}},
        {"a DSC value of 10,000 commas", "dsc",
         +[](const TempDir& d) {
           // Around and between 10,000 commas lie 10,001 empty parts where two addresses are
           // wanted, so the value is refused and gives no record.
           return d.write("in.xml", withValue("s", std::string(10000, ',')));
         },
         kDscNotTwoAddresses, "is not two addresses separated by \",\"", 0},
        {"DSC addresses with empty hosts", "dsc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("s", "!7001,!7002")); },
         kDscUnresolvable, "\"!7001,!7002, 0, \" cannot be made an address", 0},
        {"a DSC value that is a lone \"!\"", "dsc",
         +[](const TempDir& d) { return d.write("in.xml", withValue("s", "!")); },
         kDscNotTwoAddresses, "value \"!\" is not two addresses", 0},
        // "RSM..services" makes a group with an empty name under RSM: one error
        // 105, whose empty group name ends its parameters. A trailing "." names
        // a variable "", which is no services variable.
        {"RSM names with empty components and trailing dots",
         "rsm",
         +[](const TempDir& d) {
           // The read fails and still returns the services it could place. The expected records
           // are not in file order: svcEmpty is third in the file and first here, and svcTrailing
           // gives no record. The leading "." of ".RSM.local.services" does no harm, as svcLead
           // still gets the kernel "local".
           return d.write("in.xml",
                          configuration("<e name=\"RSM.local.services.\">svcTrailing</e>\n"
                                        "<e name=\"RSM.local..services\">svcInner</e>\n"
                                        "<e name=\"RSM..services\">svcEmpty</e>\n"
                                        "<e name=\".RSM.local.services\">svcLead</e>\n"));
         },
         kRsmErrors,
         "1 structural error(s) found",
         3,
         {{0, "/serviceName", "svcEmpty"},
          {0, "/attributes/kernel", ""},
          {1, "/serviceName", "svcInner"},
          {1, "/attributes/kernel", ""},
          {2, "/serviceName", "svcLead"},
          {2, "/attributes/kernel", "local"}}},
        {"NCC names of one component", "ncc",
         +[](const TempDir& d) {
           // Neither leaf lies inside a node class, so both are passed over without an error and
           // only the built-in records remain.
           return d.write("in.xml", configuration("<max_processes type=\"int\">5</max_processes>\n"
                                                  "<description>lonely</description>\n"));
         },
         0, "success", 3},
    };
    // Windows has no FIFOs in its file system.
    if (!platformFacts().hasFifos) {
      // Compared as a string_view, because == on two const char* would compare addresses and not
      // the characters.
      std::erase_if(all, [](const BadInput& c) { return std::string_view(c.name) == "a FIFO"; });
    }
    return all;
  }();
  return cases;
}

TEST(BadInputsThroughTheTool, EachGivesAClearResult) {
  // The table has dsc cases, so this must come before the first read. When it returns true, the
  // checks are not run again here.
  if (reranAsPrivateHost()) return;
  expectEachThroughTheTool(badInputs());
}

class BadInputsInProcess : public BadInputFixture {};

TEST_F(BadInputsInProcess, EachGivesAClearResultAndTheNextReadWorks) {
  if (reranAsPrivateHost()) return;
  // A failed ASSERT in readExamples returns only from that method. The macro carries it over to
  // this test, which would otherwise go on to compare reads with baselines that were never stored.
  ASSERT_NO_FATAL_FAILURE(readExamples());
  expectEachInProcess(badInputs());
}

// The line and column that follow the last character of `text`.
std::pair<std::uint64_t, std::uint64_t> endOf(const std::string& text) {
  // An empty text gives {1, 1}, and a text that ends in a line break gives column 1 of the line
  // after it. For "a\nbé" the line starts at index 2 and one break is counted, so the result is
  // {2, 3}: "b" and "é" each move the column on by one.
  const std::size_t lastBreak = text.rfind('\n');
  const std::size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
  const auto line = 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  std::uint64_t column = 1;
  for (std::size_t i = lineStart; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and add 0, so "é" (0xC3 0xA9) counts once. A
    // text cut inside a character still counts that character through its first byte.
    column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;  // characters, not bytes
  }
  return {line, column};
}

// Whether `full` cut after `length` bytes still holds its whole document
// element.
bool completeAt(const std::string& full, std::size_t length) {
  const std::string end = "</configuration>";
  // What follows the end tag, such as a last line break, may be missing. REQUIRES: `full` contains
  // the end tag; if find returned npos, adding the tag's 16 bytes would wrap round to 15 and
  // nearly every length would count as complete.
  return length >= full.find(end) + end.size();
}

// A read of `full` cut after `length` bytes: success once the document
// element is complete, else a syntax fault named with file, line and column
// within the part that is there, and no records of the file.
void expectTruncatedOutcome(const std::string& command, const std::string& full, std::size_t length,
                            const Json& outcome) {
  const std::string name = command + " cut after " + std::to_string(length) + " bytes";
  const Json& result = outcome["result"];
  // Only the status is checked for a complete document; the checks from here on read the
  // parameters of a syntax fault.
  if (completeAt(full, length)) {
    EXPECT_EQ(result["status"], 0) << name << ": " << result.dump();
    return;
  }
  ASSERT_EQ(result["status"], kSyntaxError) << name << ": " << result.dump();
  const Json& params = result["params"];
  // The parameters are the path, line, column and problem, in this order and all as strings. Their
  // count is asserted first because they are indexed right below.
  ASSERT_EQ(params.size(), 4u) << name << ": " << result.dump();
  const std::string path = params[0].get<std::string>();
  const std::uint64_t line = std::stoull(params[1].get<std::string>());
  const std::uint64_t column = std::stoull(params[2].get<std::string>());
  const std::string problem = params[3].get<std::string>();
  EXPECT_EQ(path, outcome["file"]) << name;
  EXPECT_FALSE(problem.empty()) << name;
  // The fault may lie anywhere in the part that is there or directly behind its last character,
  // where the missing rest is noticed. With 0 bytes the end is {1, 1}, which leaves 1:1 as the one
  // position allowed. On an earlier line the column is not compared, since the end says nothing
  // about that line's length.
  const auto [endLine, endColumn] = endOf(full.substr(0, length));
  EXPECT_GE(line, 1u) << name;
  EXPECT_GE(column, 1u) << name;
  EXPECT_TRUE(line < endLine || (line == endLine && column <= endColumn))
      << name << ": " << line << ":" << column << " lies beyond the end, " << endLine << ":"
      << endColumn;
  // The expected text is put together from the parameters, so the readable form and the parameters
  // of one result cannot drift apart. The 3 is kSyntaxError.
  EXPECT_EQ(result["text"], "QSKConfigurationErrors(3): " + path + ":" + std::to_string(line) +
                                ":" + std::to_string(column) + ": " + problem)
      << name;
  // Entries that stood complete before the cut must not come through either: a syntax fault
  // discards all that the file gave.
  EXPECT_EQ(outcome["records"].size(), builtInRecords(command)) << name;
}

// Every example file cut after every 7th byte.
constexpr std::size_t kTruncationStep = 7;
// The truncation runs hold many reads; their process gets longer.
constexpr int kTruncationSeconds = 600;

// Each round cuts all example files to the same length, puts them into one directory and lets a
// single `check` run read them. The number of tool runs thus follows the longest file and not the
// sum of all sizes.
TEST(TruncatedExamplesThroughTheTool, FailAtTheirEndOrRead) {
  if (reranAsPrivateHost(kTruncationSeconds)) return;
  std::map<std::string, std::string> full;
  std::size_t longest = 0;
  for (const ExampleRead& read : kExampleReads) {
    full[read.command] = readFile(examplesDirectory() + "/" + read.file);
    longest = std::max(longest, full[read.command].size());
  }
  // One check of all four files per length.
  for (std::size_t length = 0; length <= longest; length += kTruncationStep) {
    const TempDir dir;
    for (const ExampleRead& read : kExampleReads)
      dir.write(read.file, full[read.command].substr(0, length));
    bool anyCut = false;
    // substr stops at the end of a shorter file, so short files are already whole while longer
    // ones are still cut. One failing file is enough for exit code 1; 0 is expected only once
    // every file has its end tag.
    for (const auto& [command, text] : full) anyCut = anyCut || !completeAt(text, length);
    const std::string name = "cut after " + std::to_string(length) + " bytes";
    const Json outcomes = toolJson({"check", "--json", dir.path()}, anyCut ? 1 : 0, name);
    // This also catches output that was not JSON: toolJson then returns a discarded value, which
    // is no array.
    ASSERT_TRUE(outcomes.is_array() && outcomes.size() == 4) << name << ": " << outcomes.dump();
    // Outcomes are matched by index alone, so `check` must report the files in the order of
    // kExampleReads.
    for (std::size_t i = 0; i < 4; ++i) {
      expectTruncatedOutcome(kExampleReads[i].command, full[kExampleReads[i].command], length,
                             outcomes[i]);
    }
  }
}

class TruncatedExamplesInProcess : public BadInputFixture {};

TEST_F(TruncatedExamplesInProcess, FailAtTheirEndAndTheNextReadWorks) {
  if (reranAsPrivateHost(kTruncationSeconds)) return;
  ASSERT_NO_FATAL_FAILURE(readExamples());
  for (const ExampleRead& read : kExampleReads) {
    const std::string full = readFile(examplePaths_[read.command]);
    // One reader serves all lengths of a command, so whatever a failed read leaves behind also
    // meets the cut files that follow, not only the good read in between.
    ReaderHandle reader = makeReader();
    const TempDir dir;
    const std::string path = dir.file(read.file);
    // A file of 100 bytes is cut at 0, 7, 14 and so on up to 98. The whole example is still read
    // after each cut, by expectNextReadWorks.
    for (std::size_t length = 0; length <= full.size(); length += kTruncationStep) {
      dir.write(read.file, full.substr(0, length));
      expectTruncatedOutcome(read.command, full, length, readAsJson(*reader, read.command, path));
      expectNextReadWorks(reader, read.command, std::to_string(length) + " bytes");
    }
  }
}

// Leaves v0 to v<entries - 1>, each holding its number.
std::string manyEntries(std::size_t entries) {
  // The 24 bytes per entry are only a size hint. `<v0>0</v0>` with its line break takes 11 bytes
  // and an entry with a six-digit number 26, and the string grows where the hint falls short.
  std::string body;
  body.reserve(entries * 24);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    body += "<v" + n + ">" + n + "</v" + n + ">\n";
  }
  return configuration(body);
}

// The entries add up to 25,666,670 bytes, well below the default size limit of 134217728, so the
// read is not refused for its size.
constexpr std::size_t kManyEntries = 1000000;
constexpr std::size_t kLargeValueBytes = std::size_t{10} << 20;
// Under the sanitizers a million entries take a while.
constexpr int kLargeSeconds = 300;

TEST(LargeInputsThroughTheTool, AMillionEntriesAndATenMebibyteValueRead) {
  const TempDir dir;
  dir.write("many/SDC.xml", manyEntries(kManyEntries));
  // check prints the record count without the records.
  const ProcessResult many = runToolGuarded({"check", dir.file("many")}, {}, kLargeSeconds);
  EXPECT_EQ(many.exitCode, 0) << describe(many);
  // The whole output line for the file is searched for, with count and verdict, so a single lost
  // entry (999999 records) fails the test just as an error would.
  EXPECT_NE(many.out.find("read_sdc  " + dir.file("many/SDC.xml") + "  1000000 records  ok\n"),
            std::string::npos)
      << many.out;

  const std::string large =
      dir.write("large.xml", withValue("v", std::string(kLargeValueBytes, 'x')));
  // Not through toolJson, which has no parameter for the time and would keep the default guard of
  // kGuardSeconds.
  const ProcessResult r = runToolGuarded({"--json", "sdc", large}, {}, kLargeSeconds);
  // The message holds only standard error, because standard output carries the value of ten
  // mebibytes.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json outcome = Json::parse(r.out, nullptr, false);
  ASSERT_FALSE(outcome.is_discarded());
  ASSERT_EQ(outcome["records"].size(), 1u);
  EXPECT_EQ(outcome["records"][0]["value"], std::string(kLargeValueBytes, 'x'));
}

class LargeInputsInProcess : public BadInputFixture {};

TEST_F(LargeInputsInProcess, AMillionEntriesAndATenMebibyteValueRead) {
  ASSERT_NO_FATAL_FAILURE(readExamples());
  const TempDir dir;
  ReaderHandle reader = makeReader();
  QSKSequence<RKPathInfo> records;
  icu::UnicodeString name =
      icu::UnicodeString::fromUTF8(dir.write("many.xml", manyEntries(kManyEntries)));
  ASSERT_TRUE(reader->read_sdc(name, records).ok());
  // Asserted before the indexing below. Numbering starts at 0, so the last of a million entries is
  // v999999 at index 999999; checking both ends shows that the order of the file is kept.
  ASSERT_EQ(records.length(), kManyEntries);
  EXPECT_EQ(records[0], (RKPathInfo{"v0", "0"}));
  EXPECT_EQ(records[kManyEntries - 1], (RKPathInfo{"v999999", "999999"}));

  // Reads append to the sequence: without the reset the next length would be 1000001 and not 1.
  records.reset();
  name = icu::UnicodeString::fromUTF8(
      dir.write("large.xml", withValue("v", std::string(kLargeValueBytes, 'x'))));
  ASSERT_TRUE(reader->read_sdc(name, records).ok());
  ASSERT_EQ(records.length(), 1u);
  EXPECT_EQ(records[0].value.size(), kLargeValueBytes);
  // The same reader has now taken both large files, and a small read must still give exactly the
  // baseline records.
  expectNextReadWorks(reader, "sdc", "the large inputs");
}

TEST(UnreadableFileThroughTheTool, IsRefusedWithTheSystemsReason) {
  namespace fs = std::filesystem;
  if (!platformFacts().hasFileModes) {
    GTEST_SKIP() << "file modes do not keep anyone from reading a file on this system";
  }
  const TempDir dir;
  // The tool's user must be able to search the directory, not read the file.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string path = dir.write("NCC.xml", configuration(""));
  fs::permissions(path, fs::perms::none);
  std::vector<std::string> wrapper;
  // Opening the file is the test for whether modes bind this process. If they do, `wrapper` stays
  // empty and the tool runs directly under the current user.
  if (std::ifstream(path).is_open()) {
    // This process reads through the file mode (it runs as root): the tool
    // runs as the unprivileged user "nobody".
    constexpr const char* kSetpriv = "/usr/bin/setpriv";
    if (!fs::exists(kSetpriv))
      GTEST_SKIP() << "root reads any file, and " << kSetpriv << " is missing";
    // setpriv changes the user and then runs the rest of its arguments, which is what
    // runToolGuarded needs of a wrapper.
    wrapper = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    // A harmless run first: if the tool cannot even print its version as that user, for instance
    // because its directory is closed to others, the test is skipped. Otherwise that failure would
    // look like a wrong result of the read.
    const ProcessResult probe = runToolGuarded({"--version"}, wrapper);
    if (probe.exitCode != 0) {
      GTEST_SKIP() << "the tool cannot run as user 65534 here: " << describe(probe);
    }
  }
  const Json outcome = toolJson({"--json", "ncc", path}, 1, "mode 000", wrapper);
  ASSERT_FALSE(outcome.is_discarded());
  EXPECT_EQ(outcome["result"]["status"], kFileRefused);
  EXPECT_EQ(outcome["result"]["text"],
            "QSKConfigurationErrors(2): " + path + ": Permission denied");
  // The three built-in node classes are returned although nothing of the file could be read.
  EXPECT_EQ(outcome["records"].size(), 3u);

  // Above the size limit, the size is the reason given.
  const Json large = toolJson({"--json", "--set", "QSKConfigMaxFileBytes=10", "ncc", path}, 1,
                              "mode 000, above the limit", wrapper);
  ASSERT_FALSE(large.is_discarded());
  // The size can be had without permission to read the file, both here and in the tool, because
  // only the directory must be searchable. Even an empty configuration is longer than 10 bytes, as
  // its opening tag alone has 15 characters, so the limit applies.
  EXPECT_EQ(large["result"]["text"], "QSKConfigurationErrors(2): " + path + ": the file has " +
                                         std::to_string(fs::file_size(path)) +
                                         " bytes, more than the limit of 10 bytes "
                                         "(QSKConfigMaxFileBytes)");
}

// System utilities that report every file named removed.xml as existing,
// as if it had been removed just after the test; everything else goes to
// the real service.
class RemovedFileSystemUtils final
    : public FakeObject<QSKIFileUtilsInterface, QSKIPathUtilsInterface> {
 public:
  // `real` is held through two interfaces, so it must offer both: one for the existence test, the
  // other for the path calls that are passed on.
  explicit RemovedFileSystemUtils(const QSKIService& real)
      : files_(narrow<QSKIFileUtilsInterface>(real)),
        paths_(narrow<QSKIPathUtilsInterface>(real)) {}

  QSKResult_22_9 fileExists(const icu::UnicodeString& path, bool& exists) override {
    // The slash makes this match the whole file name and not, say, "unremoved.xml". The file is
    // reported as existing without a look at the disk, so the reader gets past its test and meets
    // the missing file only when it goes on to use it.
    if (path.endsWith(icu::UnicodeString("/removed.xml"))) {
      exists = true;
      return QSKResult_22_9();
    }
    return files_->fileExists(path, exists);
  }
  icu::UnicodeString getAbsolutePath(const icu::UnicodeString& path) override {
    return paths_->getAbsolutePath(path);
  }
  bool isAbsolutePath(const icu::UnicodeString& path) override {
    return paths_->isAbsolutePath(path);
  }

 private:
  QSKSmartPointer<QSKIFileUtilsInterface> files_;
  QSKSmartPointer<QSKIPathUtilsInterface> paths_;
};

class RemovedFileInProcess : public BadInputFixture {};

TEST_F(RemovedFileInProcess, LoadFailsNamingTheFileAndTheNextReadWorks) {
  ASSERT_NO_FATAL_FAILURE(readExamples());
  // The real service is fetched before serve puts the fake in its place, since the fake forwards
  // to it. The baselines are read before that too, and the readers that expectEachInProcess makes
  // come after it.
  RemovedFileSystemUtils utilities(realService("QSK.Util.SystemUtils"));
  serve("QSK.Util.SystemUtils", utilities);
  // A named string, because the case below keeps only a pointer to its characters and they must
  // last until expectEachInProcess returns.
  const std::string reason = std::string("removed.xml: ") + platformFacts().missingFileText;
  // d.file only forms the path and creates nothing, so the file is missing from the start. The
  // example read that follows has another file name and goes through the fake to the real service.
  expectEachInProcess(
      {{"a file removed after the existence test", "ncc",
        +[](const TempDir& d) { return d.file("removed.xml"); }, kFileRefused, reason.c_str(), 3}});
}

}  // namespace
}  // namespace QSK::Testing::Hardening
