/*
 * Cuts a byte stream into message bodies and puts the header on outgoing ones. The reader keeps
 * unread bytes in one buffer, of which `at_` marks the part already taken; a call for the next
 * body parses header lines up to the empty one, then waits until the whole body is buffered. Bytes
 * read beyond a body stay for the following call.
 */
#include "tools/dfwconfig/lsp/framing.h"

#include <algorithm>
#include <charconv>

#include "tools/dfwconfig/ascii_case.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Moves the unread bytes to the front and resets `at_`, so offsets and views into the buffer taken
// before a call no longer hold after it.
bool MessageReader::fill() {
  // What was taken goes before the buffer grows.
  if (at_ > 0) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  char chunk[65536];
  const std::size_t got = source_(chunk, sizeof chunk);
  if (got == 0) return false;
  buffer_.append(chunk, got);
  return true;
}

std::optional<std::string> MessageReader::next(std::string& error) {
  error.clear();
  std::optional<std::size_t> length;
  bool anyField = false;
  for (;;) {
    std::size_t end = 0;
    // The search starts at `at_` again after each fill, because the bytes have moved, and so it
    // also finds a "\r\n" whose halves came in two chunks.
    while ((end = buffer_.find("\r\n", at_)) == std::string::npos) {
      // A header line longer than this is no header.
      if (buffer_.size() - at_ > 65536) {
        error = "a header line longer than 64 KiB";
        return std::nullopt;
      }
      if (!fill()) {
        // Leftover bytes or a field already seen mean a message was begun; otherwise the end is a
        // clean one and `error` stays empty.
        if (anyField || at_ < buffer_.size()) error = "the input ended inside a message header";
        return std::nullopt;
      }
    }
    const std::string_view line(buffer_.data() + at_, end - at_);
    at_ = end + 2;
    if (line.empty()) {
      if (!anyField) continue;  // blank lines between messages
      break;
    }
    anyField = true;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      error = "a header line without \":\"";
      return std::nullopt;
    }
    // Other fields are skipped once they are known to have a colon; if the length is given twice,
    // the last one counts.
    if (!equalIgnoringAsciiCase(trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::size_t parsed = 0;
    const auto [rest, problem] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Parsing into an unsigned type refuses "-1", and a number too large for it sets `problem`;
    // "2x" parses as 2 but leaves `rest` at the "x".
    if (problem != std::errc() || rest != value.data() + value.size() || value.empty()) {
      error = "a Content-Length that is not a number: \"" + std::string(value.substr(0, 40)) + "\"";
      return std::nullopt;
    }
    if (parsed > kMaxBodyBytes) {
      error = "a Content-Length of " + std::to_string(parsed) + " bytes, more than the limit of " +
              std::to_string(kMaxBodyBytes);
      return std::nullopt;
    }
    length = parsed;
  }
  if (!length) {
    error = "a message header without Content-Length";
    return std::nullopt;
  }
  // `fill` changes both the buffer and `at_`, so the number of bytes at hand is worked out anew on
  // each pass.
  while (buffer_.size() - at_ < *length) {
    if (!fill()) {
      error = "the input ended inside a message body";
      return std::nullopt;
    }
  }
  std::string body = buffer_.substr(at_, *length);
  at_ += *length;
  return body;
}

std::string framed(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message += body;
  return message;
}

}  // namespace QSK::Tools::DfwConfig::Lsp
