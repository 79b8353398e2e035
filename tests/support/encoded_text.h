// Texts written in the encodings editors save files in, made by hand from
// UTF-8 so that tests of conversions do not check a converter against
// itself.
#pragma once

#include <string>
#include <string_view>

namespace QSK::Testing {

// UTF-8 `text` (well-formed) in UTF-16 of the given byte order, led by a
// byte-order mark when `bom`.
std::string utf16Bytes(std::string_view text, bool littleEndian, bool bom);
// UTF-8 `text` in ISO-8859-1. REQUIRES: every character is below U+0100.
std::string latin1Bytes(std::string_view text);

}  // namespace QSK::Testing
