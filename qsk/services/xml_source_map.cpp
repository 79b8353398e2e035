#include "xml_source_map.h"

#include <algorithm>
#include <bit>
#include <string>

#include "byte_words.h"
#include "qsk/utf8.h"
#include "service_support.h"

namespace QSK::Services::detail {

XmlSourceMap::XmlSourceMap(std::string_view text) : breaks_((text.size() + 63) / 64, 0) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") bom_ = 3;
  const auto forbid = [&](std::size_t at, std::string problem) {
    if (forbidden_ != std::string_view::npos) return;
    forbidden_ = at;
    problem_ = std::move(problem);
  };
  // Lines are tens of bytes long and mostly ASCII: most words hold no
  // control byte and no byte above 0x7F and are passed over whole.
  for (std::size_t i = bom_; i < text.size();) {
    if (i + 8 <= text.size()) {
      const std::uint64_t word = loadWord(text.data() + i);
      if (!holdsByteBelow(word, 0x20) && (word & (kEveryByte * 0x80)) == 0) {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) {
      // A CR LF pair ends its line at the LF.
      if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
        breaks_[i / 64] |= std::uint64_t{1} << (i % 64);
      } else if (c != '\t' && c != '\r') {
        forbid(i, hexCode("control character U+", c, 4) + " is not allowed in XML");
      }
      ++i;
    } else if (c < 0x80) {
      ++i;
    } else {
      nonAscii_ = true;
      char32_t code = 0;
      const std::size_t length = QSK::Utf8::wellFormedLength(text, i, code);
      if (length == 0) {
        forbid(i, hexCode("byte 0x", c, 2) + " is not part of a well-formed UTF-8 character");
        ++i;
        continue;
      }
      if (code == 0xFFFE || code == 0xFFFF) {
        forbid(i, hexCode("character U+", code, 4) + " is not allowed in XML");
      }
      i += length;
    }
  }
}

void XmlSourceMap::locate(std::string_view text, std::size_t offset, std::uint64_t& line,
                          std::uint64_t& column) const {
  offset = std::min(offset, text.size());
  const std::size_t fullWords = offset / 64;
  const std::uint64_t partial =
      offset % 64 == 0 ? 0 : breaks_[fullWords] & ((std::uint64_t{1} << (offset % 64)) - 1);
  line = 1 + static_cast<std::uint64_t>(std::popcount(partial));
  for (std::size_t w = 0; w < fullWords; ++w) line += std::popcount(breaks_[w]);

  // The line starts behind the last break before the offset.
  std::size_t start = bom_;
  if (partial != 0) {
    start = fullWords * 64 + 63 - static_cast<std::size_t>(std::countl_zero(partial)) + 1;
  } else {
    for (std::size_t w = fullWords; w-- > 0;) {
      if (breaks_[w] != 0) {
        start = w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(breaks_[w])) + 1;
        break;
      }
    }
  }
  start = std::min(start, offset);
  column = 1 + charactersIn(text, start, offset);
}

void XmlSourceMap::locateAscending(std::string_view text, std::span<const std::size_t> offsets,
                                   std::span<SourcePosition> positions) const {
  forEachAscending(
      text, offsets.size(), [&](std::size_t k) { return offsets[k]; },
      [&](std::size_t k, SourcePosition position) { positions[k] = position; });
}

void XmlSourceMap::advance(std::string_view text, std::size_t offset, std::size_t& at,
                           SourcePosition& position) const {
  if (offset <= at) return;
  // The breaks in [at, offset), a word of the map at a time: the line moves
  // on by their count, and the column starts again behind the last one.
  const std::size_t first = at / 64;
  const std::size_t last = (offset - 1) / 64;
  std::size_t lineStart = at;
  for (std::size_t w = first; w <= last; ++w) {
    std::uint64_t bits = breaks_[w];
    if (w == first) bits &= ~std::uint64_t{0} << (at % 64);
    if (w == last && offset % 64 != 0) bits &= (std::uint64_t{1} << (offset % 64)) - 1;
    if (bits == 0) continue;
    position.line += static_cast<std::uint64_t>(std::popcount(bits));
    position.column = 1;
    lineStart = w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits)) + 1;
  }
  position.column += charactersIn(text, lineStart, offset);
  at = offset;
}

std::size_t XmlSourceMap::charactersIn(std::string_view text, std::size_t from,
                                       std::size_t to) const {
  // Parsing replaces ASCII bytes alone: the scanned text tells for the
  // parsed one too.
  if (!nonAscii_) return to - from;
  std::size_t continuations = 0;
  std::size_t i = from;
  for (; i + 8 <= to; i += 8) {
    // A continuation byte has its top bit set and the next one clear.
    const std::uint64_t word = loadWord(text.data() + i);
    continuations +=
        static_cast<std::size_t>(std::popcount(word & ~(word << 1) & (kEveryByte * 0x80)));
  }
  for (; i < to; ++i) continuations += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  return to - from - continuations;
}

}  // namespace QSK::Services::detail
