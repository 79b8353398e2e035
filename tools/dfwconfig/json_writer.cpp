/*
 * Builds indented JSON by appending to the caller's string. Each key and value passes through
 * startValue, which decides from members_ and afterKey_ whether a comma and a line break come
 * first. Opening a bracket pushes a count and closing pops it, so the depth of that stack is also
 * the indent.
 */
#include "tools/dfwconfig/json_writer.h"

#include <charconv>

#include "qsk/utf8.h"

namespace QSK::Tools::DfwConfig {

void JsonWriter::key(std::string_view name) {
  startValue();
  appendString(name);
  out_ += ": ";
  // Set after startValue, which would clear it; the value then follows on the same line and is not
  // counted again.
  afterKey_ = true;
}

void JsonWriter::text(std::string_view value) {
  startValue();
  appendString(value);
}

void JsonWriter::number(std::int64_t value) {
  startValue();
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void JsonWriter::flag(bool value) {
  startValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  startValue();
  out_ += "null";
}

void JsonWriter::textOrNull(std::string_view value) {
  if (value.empty()) {
    null();
  } else {
    text(value);
  }
}

void JsonWriter::startValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (members_.empty()) return;
  // The first member raises the count from 0 to 1 without a comma; the second finds 1 and writes
  // one.
  if (members_.back()++ > 0) out_ += ',';
  newLine();
}

void JsonWriter::open(char bracket) {
  startValue();
  out_ += bracket;
  members_.push_back(0);
}

void JsonWriter::close(char bracket) {
  const bool empty = members_.back() == 0;
  // Popped before the new line, so that the bracket lines up with the line that opened it.
  members_.pop_back();
  if (!empty) newLine();
  out_ += bracket;
}

void JsonWriter::newLine() {
  out_ += '\n';
  out_.append(2 * members_.size(), ' ');
}

void JsonWriter::appendString(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  // Start of the run not yet copied; a run is appended whole when an escape or the end is reached.
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    char32_t code = 0;
    const std::size_t length =
        c >= 0x20 && c < 0x80 ? 1 : QSK::Utf8::wellFormedLength(value, i, code);
    if (length != 0 && c >= 0x20 && c != '"' && c != '\\') {
      i += length;
      continue;
    }
    out_.append(value, plainFrom, i - plainFrom);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (c < 0x20) {
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out_.append(escape, sizeof escape);
        } else {
          out_ += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        }
        break;
    }
    // One byte at a time, also after a malformed sequence: E2 82 before a quote gives two
    // replacement characters, and the quote is still escaped.
    ++i;
    plainFrom = i;
  }
  out_.append(value, plainFrom, value.size() - plainFrom);
  out_ += '"';
}

}  // namespace QSK::Tools::DfwConfig
