#include "xml_source_map.h"

#include <algorithm>
#include <bit>

#include "byte_words.h"

namespace QSK::Services::detail {

XmlSourceMap::XmlSourceMap(std::string_view text) : breaks_((text.size() + 63) / 64, 0) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") bom_ = 3;
  const auto scan = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20) return;
    // A CR LF pair ends its line at the LF.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      breaks_[i / 64] |= std::uint64_t{1} << (i % 64);
    } else if (c != '\t' && c != '\r' && forbidden_ == std::string_view::npos) {
      forbidden_ = i;
    }
  };
  // Lines are tens of bytes long: most words hold no control byte and are
  // passed over whole.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (!holdsByteBelow(loadWord(text.data() + i), 0x20)) continue;
    for (std::size_t j = i; j < i + 8; ++j) scan(j);
  }
  for (; i < text.size(); ++i) scan(i);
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
  column = 1;
  for (std::size_t i = start; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
}

void XmlSourceMap::locateAscending(std::string_view text, std::span<const std::size_t> offsets,
                                   std::span<SourcePosition> positions) const {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::size_t at = std::min(bom_, text.size());
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    const std::size_t offset = std::min(offsets[k], text.size());
    for (; at < offset; ++at) {
      if ((breaks_[at / 64] >> (at % 64)) & 1) {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    positions[k] = {line, column};
  }
}

}  // namespace QSK::Services::detail
