// The base protocol's framing: each message is a header of
// "Name: value\r\n" fields, an empty line and a body of Content-Length
// bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QSK::Tools::DfwConfig::Lsp {

// No body is taken beyond this many bytes: a 100 MB document and its JSON
// escapes fit, and no claimed length makes the server reserve memory that
// a peer never sends.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 30;

// Reads message bodies from a byte source.
class MessageReader {
 public:
  // `source` fills at most `size` bytes of `buffer` and returns how many,
  // waiting for at least one; 0 at the end of the input.
  using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

  explicit MessageReader(Source source) : source_(std::move(source)) {}

  // The next body. nullopt at the end of the input, with `error` empty when
  // the input ended between messages; otherwise `error` says what is wrong
  // with the header (no Content-Length, a length that is no number or too
  // large, a line that is no field) or that the input ended inside a
  // message. After an error the stream cannot be trusted to find the next
  // message, so the reader is not used again.
  std::optional<std::string> next(std::string& error);

 private:
  // Makes at least one more byte available in `buffer_`; false at the end.
  bool fill();

  Source source_;
  std::string buffer_;
  std::size_t at_ = 0;  // the first byte of `buffer_` not taken yet
};

// `body` with its header.
std::string framed(std::string_view body);

}  // namespace QSK::Tools::DfwConfig::Lsp
