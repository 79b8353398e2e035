// Configuration files in the encodings editors save them in, end to end
// through dfwconfig: the records of a file in UTF-16 or in the encoding its
// declaration names are those of its UTF-8 twin, and the diagnostics of such
// a file show its text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/encoded_text.h"
#include "tests/tool/tool_json.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;

std::string declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
}

// Non-ASCII in names and values, all of it in ISO-8859-1.
constexpr const char* kNccBody =
    "<configuration>\n"
    "  <node_classes>\n"
    "    <gro\xC3\x9F_knoten>\n"
    "      <max_processes type=\"int\">8</max_processes>\n"
    "      <description>Gr\xC3\xB6\xC3\x9F"
    "e \xC2\xB1\xC2\xBD, caf\xC3\xA9 &amp; \xC3\xBF</description>\n"
    "    </gro\xC3\x9F_knoten>\n"
    "  </node_classes>\n"
    "</configuration>\n";
// The non-ASCII characters here and in kNccBody all lie at U+00A0 or above, where ISO-8859-1 and
// windows-1252 agree. That is why latin1Bytes can produce the windows-1252 form too.
constexpr const char* kSdcBody =
    "<configuration>\n"
    "  <rk><r\xC3\xA9pertoire>/opt/caf\xC3\xA9</r\xC3\xA9pertoire></rk>\n"
    "  <entry name=\"\xC2\xB5 path\">\xC3\x80 \xC3\x9E \xC3\xB7</entry>\n"
    "</configuration>\n";

TEST(DfwConfigEncodings, FilesInOtherEncodingsGiveTheRecordsOfTheirUtf8Twin) {
  static const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer. Each one pairs the
    // declaration with the bytes that match it.
    std::string (*encode)(const std::string& body);
  } forms[] = {
      {"UTF-8 with a byte-order mark",
       [](const std::string& body) { return "\xEF\xBB\xBF" + declared("UTF-8", body); }},
      {"UTF-16 little-endian",
       [](const std::string& body) { return utf16Bytes(declared("UTF-16", body), true, true); }},
      {"UTF-16 big-endian",
       [](const std::string& body) { return utf16Bytes(declared("UTF-16", body), false, true); }},
      {"UTF-16 big-endian without a byte-order mark",
       [](const std::string& body) {
         // With no mark to give the byte order, the declaration has to name it: UTF-16BE, not
         // UTF-16.
         return utf16Bytes(declared("UTF-16BE", body), false, false);
       }},
      {"UTF-16 without a declaration",
       [](const std::string& body) { return utf16Bytes(body, true, true); }},
      {"ISO-8859-1",
       [](const std::string& body) { return latin1Bytes(declared("ISO-8859-1", body)); }},
      {"windows-1252",
       [](const std::string& body) { return latin1Bytes(declared("windows-1252", body)); }},
  };
  TempDir dir;
  for (const auto& [command, body] : {std::pair{"ncc", kNccBody}, std::pair{"sdc", kSdcBody}}) {
    // The twin goes through the same command as the encoded forms, so what is expected comes from
    // the tool itself and not from a list kept here.
    const ProcessResult twin =
        runTool({"--json", command, dir.write("twin.xml", declared("UTF-8", body))});
    ASSERT_EQ(twin.exitCode, 0) << describe(twin);
    const Json expected = parsedOutput(twin);
    // Two empty lists would compare equal, and the test would then pass without having read a
    // record.
    ASSERT_FALSE(expected["records"].empty()) << twin.out;
    for (const auto& form : forms) {
      // Each form overwrites the same file; twin.xml keeps its own name.
      const std::string file = dir.write("encoded.xml", form.encode(body));
      const ProcessResult read = runTool({"--json", command, file});
      EXPECT_EQ(read.exitCode, 0) << command << ", " << form.name << ": " << describe(read);
      const Json got = parsedOutput(read);
      EXPECT_EQ(got["records"], expected["records"]) << command << ", " << form.name;
      EXPECT_EQ(got["result"], expected["result"]) << command << ", " << form.name;
    }
  }
}

// windows-1252 is not ISO-8859-1: 0x80 to 0x9F are printable there.
TEST(DfwConfigEncodings, TheDeclaredEncodingDecidesWhatABytesMeans) {
  TempDir dir;
  // These are raw windows-1252 bytes, not UTF-8: 0x80 is the euro sign and 0x9C the oe ligature.
  // Read as ISO-8859-1 they would be control characters.
  const std::string body = "<configuration><rk><root>\x80 \x9C</root></rk></configuration>\n";
  const ProcessResult read =
      runTool({"--json", "sdc", dir.write("SDC.xml", declared("windows-1252", body))});
  ASSERT_EQ(read.exitCode, 0) << describe(read);
  // The same two characters in UTF-8, U+20AC and U+0153.
  EXPECT_EQ(parsedOutput(read)["records"][0]["value"], "\xE2\x82\xAC \xC5\x93");
}

TEST(DfwConfigEncodings, FaultsOfAnEncodedFileAreShownInItsText) {
  static const struct {
    const char* name;
    // A std::string, since UTF-16 text is full of zero bytes that would end a C string. The lone
    // surrogate's piece gives its length, 4, for the same reason: 0xD801 needs a low surrogate
    // after it, but 0x003C, "<", follows.
    std::string bytes;
    // Columns count characters, not bytes: in the last case "&x;" is at column 14, though in UTF-8
    // it would be the 16th byte.
    const char* location;  // ":LINE:COLUMN: error: MESSAGE"
    // Indented by two spaces more than in the file. Where a byte cannot be decoded, the line ends
    // just before it, as in "<a>ok ".
    const char* excerpt;   // the source line shown below it
  } cases[] = {
      {"a UTF-16 byte-order mark and a declaration of UTF-8",
       utf16Bytes(declared("UTF-8", kNccBody), true, true),
       ":1:31: error: the file begins with a UTF-16 (little-endian) byte-order mark, but its XML "
       "declaration names encoding \"UTF-8\"",
       "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"},
      {"an encoding ICU does not know", declared("x-no-such-encoding", kNccBody),
       ":1:31: error: encoding \"x-no-such-encoding\" is not known (not one that ICU converts)",
       "  <?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>\n"},
      {"a byte that is no character of the declared encoding",
       declared("US-ASCII", "<configuration>\n  <a>ok \xE9</a>\n</configuration>\n"),
       ":3:9: error: byte 0xE9 is not a character of encoding \"US-ASCII\"", "    <a>ok \n"},
      {"a lone surrogate in UTF-16",
       utf16Bytes(declared("UTF-16", "<configuration>\n  <a>ok "), false, true) +
           std::string("\xD8\x01\x00<", 4) + utf16Bytes("/a>\n</configuration>\n", false, false),
       ":3:9: error: bytes 0xD8 0x01 are not a character of encoding \"UTF-16BE\"", "    <a>ok \n"},
      {"a fault in the XML of a UTF-16 file",
       utf16Bytes(declared("UTF-16",
                           "<configuration>\n  <gro\xC3\x9F>caf\xC3\xA9 &x;</gro\xC3\x9F>\n"
                           "</configuration>\n"),
                  true, true),
       ":3:14: error: undefined entity \"&x;\"",
       "    <gro\xC3\x9F>caf\xC3\xA9 &x;</gro\xC3\x9F>\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.write("NCC.xml", c.bytes);
    // Run without --json, so that the diagnostics come as text on standard error.
    const ProcessResult read = runTool({"ncc", file});
    EXPECT_EQ(read.exitCode, 1) << c.name << ": " << describe(read);
    // The location follows the path directly, so the file's name is checked along with line and
    // column.
    EXPECT_THAT(read.err, HasSubstr(file + c.location)) << c.name;
    EXPECT_THAT(read.err, HasSubstr(c.excerpt)) << c.name;
    // The four characters \x00, not a zero byte. ASCII text in UTF-16 has a zero in every unit,
    // which would show up this way if the excerpt were made of escaped raw bytes.
    EXPECT_THAT(read.err, Not(HasSubstr("\\x00"))) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing
