// The JSON writer of dfwconfig: texts escaped so that every document is
// valid JSON, laid out as nlohmann's dump with an indent of two lays it out.
#include "tools/dfwconfig/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace QSK::Tools::DfwConfig {
namespace {

using Json = nlohmann::ordered_json;

// With no object or array open the writer puts out the bare quoted string, without line break or
// indent.
std::string written(std::string_view text) {
  std::string out;
  JsonWriter(out).text(text);
  return out;
}

TEST(JsonWriter, TextsAreEscapedAndBytesThatAreNotUtf8BecomeReplacementCharacters) {
  // The input is a std::string because one case holds a NUL byte, which needs an explicit length.
  // The expected text can be a C string, as the NUL appears there as an escape.
  static const struct {
    const char* name;
    std::string text;
    const char* json;
  } cases[] = {
      {"plain", "node_classes", "\"node_classes\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"other control characters", std::string("\x01\x1F\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {"DEL and C1 stay", "\x7F\xC2\x85", "\"\x7F\xC2\x85\""},
      {"well-formed UTF-8 stays", "caf\xC3\xA9 \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"a byte that is not UTF-8", "caf\xE9", "\"caf\xEF\xBF\xBD\""},
      {"an encoded surrogate, byte by byte", "\xED\xA0\x80",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"a sequence cut short before a quote", "\xE2\x82\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"\""},
  };
  for (const auto& c : cases) {
    const std::string json = written(c.text);
    EXPECT_EQ(json, c.json) << c.name;
    // With exceptions turned off, parse returns a discarded value for invalid JSON, so a failure
    // is reported under the case's name.
    EXPECT_FALSE(Json::parse(json, nullptr, false).is_discarded()) << c.name;
  }
}

// Covers empty containers, which stay on one line, an object inside an object inside an array, and
// a number that follows an object in the same array.
TEST(JsonWriter, LaysOutAsTheDumpWithAnIndentOfTwo) {
  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("operation");
  json.text("read_rsm");
  json.key("params");
  json.beginArray();
  json.endArray();
  json.key("empty");
  json.beginObject();
  json.endObject();
  json.key("records");
  json.beginArray();
  json.beginObject();
  json.key("n");
  json.number(-2147483648);
  json.key("attributes");
  json.beginObject();
  json.key("flag");
  json.flag(true);
  json.key("none");
  json.null();
  json.endObject();
  json.endObject();
  json.number(7);
  json.endArray();
  json.endObject();
  // ordered_json keeps the members in the order given, as the writer does. The empty array and
  // object are spelled out because bare braces would not tell them apart.
  const Json expected = {
      {"operation", "read_rsm"},
      {"params", Json::array()},
      {"empty", Json::object()},
      {"records", {{{"n", -2147483648}, {"attributes", {{"flag", true}, {"none", nullptr}}}}, 7}}};
  EXPECT_EQ(out, expected.dump(2));
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig
