/*
 * Decodes raw XML text and measures XML names, both directly on UTF-8 bytes. The three append
 * functions differ only in the context they hand to one shared loop, which copies plain runs whole
 * and stops at bytes that need work. An "&" outside CDATA goes on to the reference resolver, which
 * uses the name scanner to find where an entity name ends. A fault comes back as false with an
 * offset into the raw text and a message, and what was appended before it stays in the output. No
 * state is kept between calls.
 */
#include "xml_text.h"

#include <array>
#include <cstdint>

#include "byte_words.h"
#include "qsk/utf8.h"
#include "service_support.h"

namespace QSK::Services::detail {
namespace {

// Decides how decode treats its special bytes: "]]>" is a fault in character data alone, "<" in
// attribute values alone, and "&" is plain text in CDATA.
enum class Context { kCharacterData, kAttributeValue, kCdata };

// Leaves out NUL and the other C0 controls, the surrogates U+D800 to U+DFFF, U+FFFE, U+FFFF and
// whatever lies past U+10FFFF, so a number too large for a code point fails here too.
bool isXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// What an ASCII byte may be in a name.
enum : unsigned char { kNameChar = 1, kNameStart = 2 };
// Characters that may start a name carry both bits, so nameLength tests a single bit at either
// position. "-" has kNameChar alone: it passes in "a-b" and fails in "-a".
constexpr auto kAsciiNameClass = [] {
  std::array<unsigned char, 0x80> classes{};
  for (int c = 0; c < 0x80; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || c == '_' || c == ':') classes[c] = kNameStart | kNameChar;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') classes[c] = kNameChar;
  }
  return classes;
}();

// The holes in the ranges count: U+00D7, U+00F7 and U+037E sit between accepted neighbours and are
// refused.
bool isNameStartCode(char32_t c) {
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// For code points from U+0080 only: ASCII goes through kAsciiNameClass.
bool isNameCode(char32_t c, bool first) {
  if (isNameStartCode(c)) return true;
  // These may follow a first character but not be one: U+00B7 is accepted in second place and
  // refused in front.
  return !first && (c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040);
}

// Returns -1 for anything that is no digit of the base, which ends the digit loop in
// appendReference.
int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Does not check its argument: appendReference passes only what isXmlChar accepted, so no
// surrogate is encoded. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Returns false so that a caller can report a fault and leave in one statement.
bool refuse(std::size_t at, std::string problem, TextError& error) {
  error.at = at;
  error.problem = std::move(problem);
  return false;
}

// Resolves the reference starting with the "&" at raw[at] into `out` and
// moves `at` to its ";".
bool appendReference(std::string_view raw, std::size_t& at, std::string& out, TextError& error) {
  const std::size_t start = at;
  if (start + 1 < raw.size() && raw[start + 1] == '#') {
    // Only a lower-case "x" marks hexadecimal. In "&#X41;" the "X" is no decimal digit, so the
    // reference is malformed.
    const bool hex = start + 2 < raw.size() && raw[start + 2] == 'x';
    std::size_t i = start + (hex ? 3 : 2);
    std::uint32_t code = 0;
    bool any = false;
    for (int digit; i < raw.size() && (digit = digitValue(raw[i], hex)) >= 0; ++i) {
      any = true;
      // Past the last code point the value only has to stay out of range.
      if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (!any || i == raw.size() || raw[i] != ';') {
      return refuse(start, "malformed character reference", error);
    }
    if (!isXmlChar(code)) {
      return refuse(start,
                    "character reference \"" + excerpt(raw.substr(start, i + 1 - start)) +
                        "\" is not an XML character",
                    error);
    }
    // Goes straight to the output, past the line-end handling in decode: "&#13;" stays a carriage
    // return.
    appendUtf8(code, out);
    at = i;
    return true;
  }
  // For an "&" at the very end the rest is empty and the name length 0, which the next test
  // refuses.
  const std::size_t i = start + 1 + nameLength(raw.substr(start + 1));
  if (i == start + 1 || i == raw.size() || raw[i] != ';') {
    return refuse(start, "\"&\" does not start a reference (write \"&amp;\" for \"&\")", error);
  }
  const std::string_view name = raw.substr(start + 1, i - start - 1);
  char c;
  if (name == "lt") {
    c = '<';
  } else if (name == "gt") {
    c = '>';
  } else if (name == "amp") {
    c = '&';
  } else if (name == "quot") {
    c = '"';
  } else if (name == "apos") {
    c = '\'';
  } else {
    // Names are compared with the five above and nothing else, so an entity that a document type
    // declares is refused as well.
    return refuse(start, "undefined entity \"&" + excerpt(name) + ";\"", error);
  }
  out += c;
  at = i;
  return true;
}

// Whether a word of text holds a byte that decode must look at. Values are
// mostly plain: they pass a word at a time.
bool holdsSpecialByte(std::uint64_t word, bool attribute) {
  // Must cover each byte that decode changes or refuses in the given context: one left out here
  // would be passed over with its word.
  return holdsByte(word, '\r') || holdsByte(word, '&') ||
         (attribute ? holdsByte(word, '\n') || holdsByte(word, '\t') || holdsByte(word, '<')
                    : holdsByte(word, ']'));
}

// Copies lazily: a plain run is appended when a special byte or the end is reached. At each
// special byte `pending` moves behind what was consumed, so no byte is copied twice or lost.
bool decode(std::string_view raw, Context context, std::string& out, TextError& error) {
  const bool attribute = context == Context::kAttributeValue;
  std::size_t pending = 0;  // raw[pending, i) is copied unchanged
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (i + 8 <= raw.size() && !holdsSpecialByte(loadWord(raw.data() + i), attribute)) {
      // With the loop's own increment this makes 8. If the word holds a special byte, one byte is
      // handled and the next eight are tested; once fewer than eight remain, they go one at a
      // time.
      i += 7;
      continue;
    }
    const char c = raw[i];
    if (c != '\r' && c != '&' && c != ']' && !(attribute && (c == '\n' || c == '\t' || c == '<'))) {
      continue;
    }
    out.append(raw.substr(pending, i - pending));
    pending = i + 1;
    switch (c) {
      case '\r':
        out += attribute ? ' ' : '\n';
        // Takes the LF along with its CR, so "a\r\nb" gives one line end and not two.
        if (i + 1 < raw.size() && raw[i + 1] == '\n') pending = ++i + 1;
        break;
      case '\n':
      case '\t':
        out += ' ';
        break;
      case '<':
        return refuse(i, "\"<\" in an attribute value (write \"&lt;\")", error);
      case ']':
        // Near the end substr gives fewer than three bytes, which never match. In "]]]>" the first
        // bracket is copied and the fault is reported at offset 1.
        if (context == Context::kCharacterData && raw.substr(i, 3) == "]]>") {
          return refuse(i, "\"]]>\" in character data (write \"]]&gt;\")", error);
        }
        out += c;
        break;
      default:  // '&'
        if (context == Context::kCdata) {
          out += c;
        } else if (!appendReference(raw, i, out, error)) {
          return false;
        } else {
          // appendReference left `i` on the ";", so copying resumes behind it.
          pending = i + 1;
        }
        break;
    }
  }
  out.append(raw.substr(pending));
  return true;
}

}  // namespace

std::size_t nameLength(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if ((kAsciiNameClass[byte] & (at == 0 ? kNameStart : kNameChar)) == 0) break;
      ++at;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = QSK::Utf8::wellFormedLength(text, at, code);
    // A malformed sequence ends the name just as a forbidden character does; nameFault tells the
    // two apart.
    if (length == 0 || !isNameCode(code, at == 0)) break;
    at += length;
  }
  return at;
}

std::size_t nameFault(std::string_view name, std::string& problem) {
  const std::size_t at = nameLength(name);
  // An empty name also has at == size, hence the extra test: it is a fault at offset 0.
  if (at == name.size() && at > 0) return std::string_view::npos;
  if (at == name.size()) {
    problem = "a name is missing";
    return at;
  }
  char32_t code = 0;
  // Decodes once more at the fault, because nameLength returns the place but not the reason.
  if (QSK::Utf8::wellFormedLength(name, at, code) == 0) {
    problem = hexCode("byte 0x", static_cast<unsigned char>(name[at]), 2) +
              " is not part of a well-formed UTF-8 character";
  } else {
    problem = hexCode("character U+", code, 4) +
              (at == 0 ? " cannot start a name" : " cannot be part of a name");
  }
  return at;
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t firstNonBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isXmlBlank(text[i])) return i;
  }
  return std::string_view::npos;
}

bool appendCharacterData(std::string_view raw, std::string& out, TextError& error) {
  return decode(raw, Context::kCharacterData, out, error);
}

bool appendAttributeValue(std::string_view raw, std::string& out, TextError& error) {
  return decode(raw, Context::kAttributeValue, out, error);
}

void appendCdata(std::string_view raw, std::string& out) {
  // Stays empty: with kCdata no branch of decode reaches refuse, so the result can be ignored too.
  TextError unused;
  decode(raw, Context::kCdata, out, unused);
}

}  // namespace QSK::Services::detail
