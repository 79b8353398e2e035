/*
 * Feeds the message reader from a string in pieces of a chosen size and compares the bodies and
 * the final error with what is expected. The helper `read` drives the reader until it gives no
 * more bodies; the table runs each input at several chunk sizes, so that the result cannot depend
 * on where the input is split. A separate test covers a body that takes many reads.
 */
#include "tools/dfwconfig/lsp/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

// Every body the reader finds in `input`, handed over `chunk` bytes at a
// time, then the error that ended it ("" at a clean end).
std::pair<std::vector<std::string>, std::string> read(const std::string& input, std::size_t chunk) {
  std::size_t at = 0;
  MessageReader reader([&](char* buffer, std::size_t size) {
    // At the end of the input this is 0, which is how a source reports the end.
    const std::size_t n = std::min({size, chunk, input.size() - at});
    std::copy_n(input.data() + at, n, buffer);
    at += n;
    return n;
  });
  std::vector<std::string> bodies;
  // The reader clears this at the start of each call, so what remains after the loop is the
  // outcome of the last call.
  std::string error;
  while (std::optional<std::string> body = reader.next(error)) bodies.push_back(*body);
  return {bodies, error};
}

TEST(MessageReaderTest, FindsEachBodyHoweverTheInputIsSplit) {
  // Two inputs sit on a boundary: the header of framed("{}") is 21 bytes long, so the cut at 21
  // leaves a whole header with no body, and 1073741825 is one more than the limit of 2^30.
  static const struct {
    const char* name;
    std::string input;
    std::vector<std::string> bodies;
    std::string error;  // a part of it
  } cases[] = {
      {"two messages", framed("{\"a\":1}") + framed("[]"), {"{\"a\":1}", "[]"}, ""},
      {"other fields, any case, blanks",
       "content-type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  2 \r\n\r\n{}",
       {"{}"},
       ""},
      {"a body holding header-like text",
       framed("Content-Length: 9\r\n\r\n"),
       {"Content-Length: 9\r\n\r\n"},
       ""},
      {"an empty body", "Content-Length: 0\r\n\r\n", {""}, ""},
      {"nothing", "", {}, ""},
      {"no Content-Length", "Content-Type: x\r\n\r\n{}", {}, "without Content-Length"},
      {"a negative length", "Content-Length: -1\r\n\r\n", {}, "not a number"},
      {"a length with more after it", "Content-Length: 2x\r\n\r\n{}", {}, "not a number"},
      {"ends in the header", "Content-Length: 2\r\n", {}, "inside a message header"},
      {"ends in the body", framed("{}").substr(0, 21), {}, "inside a message body"},
      {"a line without a colon", "hello\r\n\r\n", {}, "without \":\""},
      {"a length beyond the limit",
       "Content-Length: 1073741825\r\n\r\n",
       {},
       "more than the limit"},
  };
  for (const auto& c : cases) {
    // One byte at a time splits each "\r\n", while the largest size hands over these short inputs
    // whole.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      const auto [bodies, error] = read(c.input, chunk);
      EXPECT_EQ(bodies, c.bodies);
      // A search for an empty string succeeds in any text, so a clean end has to be compared for
      // equality.
      if (c.error.empty()) {
        EXPECT_EQ(error, "");
      } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
      }
    }
  }
}

// At 65536 bytes a read the first message needs 46 reads, and the last of them brings the second
// message too, which must still be there for the next call.
TEST(MessageReaderTest, TakesABodyLargerThanItsBuffer) {
  const std::string body(3'000'000, 'x');
  const auto [bodies, error] = read(framed(body) + framed("{}"), 1 << 16);
  ASSERT_EQ(bodies.size(), 2u) << error;
  EXPECT_EQ(bodies[0], body);
  EXPECT_EQ(bodies[1], "{}");
}

}  // namespace
}  // namespace QSK::Tools::DfwConfig::Lsp
