/*
 * Keeps a text together with the start offset of each line and converts between byte offsets and
 * line positions. Each change of the text ends in indexLines(), because the lookups trust
 * lineStarts_ to fit text_. Conversions find the line in that index, then walk it character by
 * character, counting in the units asked for.
 */
#include "tools/dfwconfig/lsp/text_document.h"

#include <algorithm>
#include <cstring>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

// Bytes of the form 10xxxxxx, such as 0xA9 in "é" (C3 A9), never start a character.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `lead` starts.
std::size_t sequenceLength(char lead) {
  // Where char is signed, 0xC3 would be negative and pass for ASCII without the cast.
  const auto c = static_cast<unsigned char>(lead);
  // A stray continuation byte counts as 1, so a walk over malformed text still moves on.
  return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The units of the client's encoding that the character at `lead` takes.
std::uint32_t unitsOf(char lead, PositionEncoding encoding) {
  const std::size_t bytes = sequenceLength(lead);
  if (encoding == PositionEncoding::kUtf8) return static_cast<std::uint32_t>(bytes);
  // Characters of four bytes lie above U+FFFF and take a surrogate pair in UTF-16.
  return bytes == 4 ? 2 : 1;
}

}  // namespace

TextDocument::TextDocument(std::string text) : text_(std::move(text)) { indexLines(); }

void TextDocument::setText(std::string text) {
  text_ = std::move(text);
  indexLines();
}

void TextDocument::indexLines() {
  lineStarts_.assign(1, 0);
  const char* data = text_.data();
  const std::size_t size = text_.size();
  for (std::size_t at = 0; at < size;) {
    // Most texts end their lines with "\n" alone: a "\r" is looked for
    // only before the next "\n".
    const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
    const char* limit = lf != nullptr ? lf : data + size;
    const char* cr = static_cast<const char*>(std::memchr(data + at, '\r', limit - (data + at)));
    const char* found = cr != nullptr ? cr : lf;
    if (found == nullptr) break;
    std::size_t next = static_cast<std::size_t>(found - data) + 1;
    // "\r\n" is one line end: in "ab\r\n" the "\r" at 2 gives 3, and the "\n" there moves the next
    // start to 4.
    if (found == cr && next < size && data[next] == '\n') ++next;
    lineStarts_.push_back(next);
    at = next;
  }
}

std::size_t TextDocument::lineEnd(std::size_t line) const {
  if (line + 1 >= lineStarts_.size()) return text_.size();
  std::size_t end = lineStarts_[line + 1] - 1;
  // For "ab\r\n" the end goes from 3 back to 2. The first test keeps end - 1 from wrapping below 0
  // when the text starts with "\n".
  if (end > lineStarts_[line] && text_[end] == '\n' && text_[end - 1] == '\r') --end;
  return end;
}

std::string_view TextDocument::line(std::size_t line) const {
  if (line >= lineStarts_.size()) return {};
  // The view points into text_ and does not outlive the next change.
  return std::string_view(text_).substr(lineStarts_[line], lineEnd(line) - lineStarts_[line]);
}

std::size_t TextDocument::offsetOf(Position position, PositionEncoding encoding) const {
  if (position.line >= lineStarts_.size()) return text_.size();
  std::size_t at = lineStarts_[position.line];
  const std::size_t end = lineEnd(position.line);
  for (std::uint32_t units = 0; at < end;) {
    const std::uint32_t width = unitsOf(text_[at], encoding);
    // A character that would pass the position is not entered, so a position inside a surrogate
    // pair falls back to the pair's start.
    if (units + width > position.character) break;
    units += width;
    at += sequenceLength(text_[at]);
  }
  // A sequence cut short at the line's end can carry `at` past it.
  return std::min(at, end);
}

Position TextDocument::positionOf(std::size_t offset, PositionEncoding encoding) const {
  offset = std::min(offset, text_.size());
  while (offset > 0 && offset < text_.size() && isContinuation(text_[offset])) --offset;
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
  Position position{static_cast<std::uint32_t>(line), 0};
  for (std::size_t at = lineStarts_[line]; at < offset; at += sequenceLength(text_[at])) {
    position.character += unitsOf(text_[at], encoding);
  }
  return position;
}

std::size_t TextDocument::offsetOfLineColumn(std::int32_t line, std::int32_t column) const {
  if (line < 1) return 0;
  const auto index = static_cast<std::size_t>(line - 1);
  if (index >= lineStarts_.size()) return text_.size();
  std::size_t at = lineStarts_[index];
  const std::size_t end = lineEnd(index);
  if (index == 0 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at = std::min<std::size_t>(3, end);
  // A column of 1 or less stays at the line's start.
  for (std::int32_t c = 1; c < column && at < end; ++c) {
    at = std::min(end, at + sequenceLength(text_[at]));
  }
  return at;
}

void TextDocument::replace(Position from, Position to, std::string_view replacement,
                           PositionEncoding encoding) {
  const std::size_t start = offsetOf(from, encoding);
  // Both offsets are taken from the old text, before anything moves; an end before the start
  // becomes an insertion.
  const std::size_t end = std::max(start, offsetOf(to, encoding));
  text_.replace(start, end - start, replacement);
  // The whole index is rebuilt, since a change can add, remove or join line ends.
  indexLines();
}

}  // namespace QSK::Tools::DfwConfig::Lsp
