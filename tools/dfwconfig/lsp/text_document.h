// An editor's buffer as the server holds it: the text, its line starts, and
// positions in the units the client counts (UTF-8 bytes or UTF-16 code
// units) and in the configuration's (characters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QSK::Tools::DfwConfig::Lsp {

enum class PositionEncoding { kUtf8, kUtf16 };

// A place between two characters: a 0-based line and an offset in it.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

class TextDocument {
 public:
  explicit TextDocument(std::string text = {});

  const std::string& text() const { return text_; }
  // Replaces the whole text.
  void setText(std::string text);
  // Replaces the text from `from` to `to` by `replacement` (an incremental
  // change). Positions past the end of a line stand for its end, past the
  // last line for the end of the text; `to` before `from` is taken as
  // `from`.
  void replace(Position from, Position to, std::string_view replacement, PositionEncoding encoding);

  // The byte offset of `position`, clamped as replace() clamps.
  std::size_t offsetOf(Position position, PositionEncoding encoding) const;
  // The position of the byte `offset` (clamped to the text; inside a UTF-8
  // sequence: at its start).
  Position positionOf(std::size_t offset, PositionEncoding encoding) const;
  // The byte offset of a 1-based line and column in characters, as the
  // configuration counts them (code points; on line 1 the byte-order mark
  // is no column), clamped to the line.
  std::size_t offsetOfLineColumn(std::int32_t line, std::int32_t column) const;

  std::size_t lineCount() const { return lineStarts_.size(); }
  // Line `line` (0-based) without its line end; empty past the last.
  std::string_view line(std::size_t line) const;

 private:
  void indexLines();
  // The end of line `line`, before its line end.
  std::size_t lineEnd(std::size_t line) const;

  std::string text_;
  std::vector<std::size_t> lineStarts_;  // line ends: "\n", "\r\n" and "\r"
};

}  // namespace QSK::Tools::DfwConfig::Lsp
