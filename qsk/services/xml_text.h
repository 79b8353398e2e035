// Decoding of XML character data and attribute values as the parser leaves
// them (raw): line ends normalised, references resolved, what XML forbids
// in them refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QSK::Services::detail {

struct TextError {
  std::size_t at = 0;  // offset of the fault in the raw text
  std::string problem;
};

// XML white space: space, tab, line feed, carriage return.
bool isXmlBlank(char c);
// The offset of the first character of `text` that is not XML white space,
// or npos.
std::size_t firstNonBlank(std::string_view text);

// The length in bytes of the longest XML name (XML 1.0, fifth edition:
// NameStartChar, then NameChar) at the start of the UTF-8 `text`; 0 when
// it does not start with one. ASCII bytes cost a table lookup; only the
// others are decoded.
std::size_t nameLength(std::string_view text);
// The offset of the first character of `name` that makes it no XML name,
// with what is wrong in `problem`; npos when it is one.
std::size_t nameFault(std::string_view name, std::string& problem);

// Appends the character data `raw` decoded to `out`: CR LF and lone CR read
// as LF; the five predefined entities and character references are
// resolved. Any other reference, a bare "&" and "]]>" are refused: false,
// with `error` set and `out` holding part of the text.
bool appendCharacterData(std::string_view raw, std::string& out, TextError& error);
// As appendCharacterData for an attribute value, which in addition reads
// literal tabs and line ends as blanks and refuses "<", and may hold "]]>".
bool appendAttributeValue(std::string_view raw, std::string& out, TextError& error);
// Appends the content of a CDATA section to `out`, line ends normalised.
void appendCdata(std::string_view raw, std::string& out);

}  // namespace QSK::Services::detail
