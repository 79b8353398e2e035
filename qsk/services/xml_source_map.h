// Line and column of a byte offset in a configuration file, for messages,
// and the characters that XML forbids.
//
// Built in one pass over the file before the parser runs, because parsing in
// place overwrites the bytes that end names and values (a line feed after an
// element name among them). The parser only ever replaces ASCII bytes, one
// for one, so characters can still be counted on the parsed text.
//
// The same pass checks the characters, which pugixml does not: it loads a
// document holding a control character, U+FFFE or a byte that is not UTF-8
// as if it were well-formed. Checked a word of eight bytes at a time, it
// costs 3.4 instructions a byte, 8% of a load (callgrind of bench/e2e
// product_reader sdc on run-bench's 100k file: 17.9M of the load's 229M).

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QSK::Services::detail {

struct SourcePosition {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

class XmlSourceMap {
 public:
  // Scans `text`, which must not have been parsed yet. One bit per byte.
  explicit XmlSourceMap(std::string_view text);

  // The offset of the first byte that starts no character XML allows
  // anywhere, or npos: a control character other than tab, line feed and
  // carriage return (NUL included), U+FFFE, U+FFFF, or a byte that is not
  // part of a well-formed UTF-8 sequence (an overlong form or an encoded
  // surrogate among them).
  std::size_t forbiddenCharacter() const { return forbidden_; }
  // What is wrong at forbiddenCharacter(), for messages; empty when nothing.
  const std::string& forbiddenProblem() const { return problem_; }
  // Whether a byte of the text is above 0x7F.
  bool holdsNonAscii() const { return nonAscii_; }

  // The 1-based line and column (in characters; a byte-order mark is not
  // counted) of byte `offset` of `text`, the scanned text or the same text
  // after in-place parsing. An offset past the end means the end.
  void locate(std::string_view text, std::size_t offset, std::uint64_t& line,
              std::uint64_t& column) const;
  // locate() for each of `offsets`, which must be in ascending order, into
  // `positions` (of the same size): one pass over the text for all of them.
  void locateAscending(std::string_view text, std::span<const std::size_t> offsets,
                       std::span<SourcePosition> positions) const;

  // What forEachAscending's `offsetOf` gives for an index to pass over.
  static constexpr std::size_t kSkip = std::string_view::npos;
  // Calls `visit(i, position)` for each i from 0 to `count` - 1 in turn,
  // with the position of byte offsetOf(i), skipping those where offsetOf
  // gives kSkip; the other offsets must ascend. One pass over the text.
  template <typename OffsetOf, typename Visit>
  void forEachAscending(std::string_view text, std::size_t count, OffsetOf&& offsetOf,
                        Visit&& visit) const {
    SourcePosition position{1, 1};
    std::size_t at = std::min(bom_, text.size());
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t offset = offsetOf(i);
      if (offset == kSkip) continue;
      advance(text, std::min(offset, text.size()), at, position);
      visit(i, position);
    }
  }

 private:
  // Moves `position`, that of byte `at`, on to byte `offset`.
  void advance(std::string_view text, std::size_t offset, std::size_t& at,
               SourcePosition& position) const;
  // How many characters start in bytes [from, to) of `text`.
  std::size_t charactersIn(std::string_view text, std::size_t from, std::size_t to) const;

  std::vector<std::uint64_t> breaks_;  // bit i: byte i ends a line
  std::size_t forbidden_ = std::string_view::npos;
  std::string problem_;
  std::size_t bom_ = 0;
  bool nonAscii_ = false;
};

}  // namespace QSK::Services::detail
