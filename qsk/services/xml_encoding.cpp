#include "xml_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "qsk/services/configuration_text.h"
#include "service_support.h"
#include "xml_source_map.h"
#include "xml_text.h"

namespace QSK::Services::detail {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// How the first characters of a file are written, from its first bytes.
enum class Form {
  kBytes,    // one byte per ASCII character: UTF-8, unless declared otherwise
  kUtf16Le,  // a byte-order mark FF FE, or "<?" as 3C 00 3F 00
  kUtf16Be,  // a byte-order mark FE FF, or "<?" as 00 3C 00 3F
};

struct Start {
  Form form = Form::kBytes;
  std::size_t bom = 0;  // bytes of the byte-order mark
};

Start startOf(std::string_view bytes) {
  const auto begins = [&](std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
  };
  using namespace std::string_view_literals;
  if (begins(kUtf8Bom)) return {Form::kBytes, 3};
  if (begins("\xFF\xFE"sv)) return {Form::kUtf16Le, 2};
  if (begins("\xFE\xFF"sv)) return {Form::kUtf16Be, 2};
  if (begins("<\0?\0"sv)) return {Form::kUtf16Le, 0};
  if (begins("\0<\0?"sv)) return {Form::kUtf16Be, 0};
  return {};
}

const char* utf16Name(Form form) { return form == Form::kUtf16Le ? "UTF-16LE" : "UTF-16BE"; }
const char* utf16Description(Form form) {
  return form == Form::kUtf16Le ? "UTF-16 (little-endian)" : "UTF-16 (big-endian)";
}

// A declaration is short: its characters are read up to this many.
constexpr std::size_t kMaxDeclaration = 1024;

// The XML declaration at the start of the file, as ASCII read in the form
// the first bytes show, up to its "?>"; empty when the file does not start
// with one.
std::string declarationOf(std::string_view bytes, Start start) {
  const std::size_t width = start.form == Form::kBytes ? 1 : 2;
  std::string text;
  for (std::size_t at = start.bom; at + width <= bytes.size() && text.size() < kMaxDeclaration;
       at += width) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned code = start.form == Form::kBytes     ? byte(0)
                          : start.form == Form::kUtf16Le ? byte(0) | byte(1) << 8
                                                         : byte(0) << 8 | byte(1);
    if (code == 0 || code >= 0x80) break;
    text += static_cast<char>(code);
    if (text.size() == 5 && text != "<?xml") return std::string();
    if (text.ends_with("?>")) break;
  }
  const bool declaration =
      text.size() > 5 && text.starts_with("<?xml") && (text[5] == '?' || isXmlBlank(text[5]));
  return declaration ? text : std::string();
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Declared {
  bool present = false;
  std::string name;
  std::size_t at = 0;  // of the name in the declaration
};

// The encoding that `declaration` names. A declaration that does not read
// as pseudo-attributes is left to the parser to refuse.
Declared encodingOf(std::string_view declaration) {
  Declared declared;
  if (declaration.empty()) return declared;
  std::size_t at = 5;  // behind "<?xml"
  const auto skipBlanks = [&] {
    while (at < declaration.size() && isXmlBlank(declaration[at])) ++at;
  };
  for (;;) {
    skipBlanks();
    const std::size_t nameStart = at;
    while (at < declaration.size() && isAsciiLetter(declaration[at])) ++at;
    const std::string_view name = declaration.substr(nameStart, at - nameStart);
    skipBlanks();
    if (name.empty() || at >= declaration.size() || declaration[at] != '=') return declared;
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
      return declared;
    }
    const std::size_t valueStart = at + 1;
    const std::size_t valueEnd = declaration.find(declaration[at], valueStart);
    if (valueEnd == std::string_view::npos) return declared;
    if (name == "encoding") {
      declared.present = true;
      declared.name = declaration.substr(valueStart, valueEnd - valueStart);
      declared.at = valueStart;
      return declared;
    }
    at = valueEnd + 1;
  }
}

// XML's EncName: a letter, then letters, digits, ".", "_" and "-".
bool isEncodingName(std::string_view name) {
  if (name.empty() || !isAsciiLetter(name[0])) return false;
  for (const char c : name) {
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') {
      return false;
    }
  }
  return true;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// ICU's converter for `name`, stopping at the first byte sequence that is
// not a character; null when ICU knows no such encoding.
Converter converterFor(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status), &ucnv_close);
  if (U_FAILURE(status)) return Converter(nullptr, &ucnv_close);
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return converter;
}

std::string quoted(std::string_view text) { return "\"" + excerpt(text) + "\""; }

// Appends `units` as UTF-8. Converters deliver no lone surrogate; should
// one come, it becomes U+FFFD.
void appendUtf8(const UChar* units, std::size_t count, std::string& out) {
  const std::size_t before = out.size();
  out.resize(before + 3 * count);
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data() + before, static_cast<std::int32_t>(3 * count), &length, units,
                     static_cast<std::int32_t>(count), 0xFFFD, nullptr, &status);
  out.resize(before + static_cast<std::size_t>(U_SUCCESS(status) ? length : 0));
}

// What is wrong where ICU stopped converting with `status`, naming the
// bytes it could not convert: "byte 0x81 is not a character of encoding
// "windows-1252"".
std::string conversionProblem(UConverter* converter, UErrorCode status,
                              const std::string& encoding) {
  char bytes[32];
  std::int8_t count = sizeof bytes;
  UErrorCode found = U_ZERO_ERROR;
  ucnv_getInvalidChars(converter, bytes, &count, &found);
  if (U_FAILURE(found)) count = 0;
  std::string named = count == 1 ? "byte" : "bytes";
  for (std::int8_t i = 0; i < count; ++i) {
    named += hexCode(" 0x", static_cast<unsigned char>(bytes[i]), 2);
  }
  if (status == U_TRUNCATED_CHAR_FOUND) {
    return "the file ends inside a character of encoding " + encoding + " (" + named + ")";
  }
  return named + (count == 1 ? " is" : " are") + " not a character of encoding " + encoding;
}

class Decoder {
 public:
  Decoder(std::string& document, XmlError& error) : document_(document), error_(error) {}

  bool run() {
    const Start start = startOf(document_);
    declaration_ = declarationOf(document_, start);
    const Declared declared = encodingOf(declaration_);
    // A UTF-16 file is converted before what it says of itself is checked,
    // so that even a refused one can be shown as its editor shows it.
    if (start.form != Form::kBytes) {
      const Converter converter = converterFor(utf16Name(start.form));
      if (!convert(converter.get(), start.bom, quoted(utf16Name(start.form)))) return false;
    }
    if (declared.present && !isEncodingName(declared.name)) {
      return failInDeclaration(declared.at, quoted(declared.name) + " is not an encoding name");
    }
    if (start.form == Form::kBytes) return fromBytes(start, declared);
    return agreesWithUtf16(start, declared);
  }

 private:
  // A file whose first characters take a byte each: UTF-8 as it is, or
  // converted from the encoding it declares.
  bool fromBytes(Start start, const Declared& declared) {
    if (!declared.present || equalsIgnoringAsciiCase(declared.name, "UTF-8")) return true;
    const Converter converter = converterFor(declared.name);
    if (!converter) return unknown(declared);
    if (ucnv_getType(converter.get()) == UCNV_UTF8) return true;
    const std::string encoding = quoted(declared.name);
    if (start.bom != 0) {
      return failInDeclaration(declared.at,
                               "the file begins with a UTF-8 byte-order mark, but "
                               "its XML declaration names encoding " +
                                   encoding);
    }
    if (ucnv_getMinCharSize(converter.get()) > 1) {
      return failInDeclaration(declared.at, "encoding " + encoding +
                                                " takes more than a byte per character, but the "
                                                "XML declaration naming it is written in one "
                                                "byte per character (a UTF-16 file needs its "
                                                "byte-order mark)");
    }
    if (!convert(converter.get(), 0, encoding)) return false;
    // An encoding that is not ASCII where the declaration is cannot have
    // written it.
    if (!std::string_view(document_).starts_with(declaration_)) {
      return failInDeclaration(declared.at, "encoding " + encoding +
                                                " does not read the XML declaration naming it as "
                                                "it is written");
    }
    return true;
  }

  // Whether the declaration of a file that starts in UTF-16 (converted by
  // the byte order its first bytes show) agrees with them.
  bool agreesWithUtf16(Start start, const Declared& declared) {
    const std::string description = utf16Description(start.form);
    if (!declared.present) {
      if (start.bom != 0) return true;
      return failInDeclaration(0, "the file is " + description +
                                      " without a byte-order mark, and its XML declaration "
                                      "names no encoding");
    }
    const Converter named = converterFor(declared.name);
    if (!named) return unknown(declared);
    const UConverterType type = ucnv_getType(named.get());
    const UConverterType sameOrder =
        start.form == Form::kUtf16Le ? UCNV_UTF16_LittleEndian : UCNV_UTF16_BigEndian;
    if (type == UCNV_UTF16 || type == sameOrder) return true;
    return failInDeclaration(
        declared.at, (start.bom != 0 ? "the file begins with a " + description + " byte-order mark"
                                     : "the file is " + description) +
                         ", but its XML declaration names encoding " + quoted(declared.name));
  }

  bool unknown(const Declared& declared) {
    return failInDeclaration(declared.at, "encoding " + quoted(declared.name) +
                                              " is not known (not one that ICU converts)");
  }

  // Replaces the document by the conversion of its bytes from `from` on. At
  // bytes that are no character, the document keeps what came before them.
  bool convert(UConverter* converter, std::size_t from, const std::string& encoding) {
    std::string text;
    text.reserve(document_.size() - from + document_.size() / 2);
    const char* source = document_.data() + from;
    const char* const end = document_.data() + document_.size();
    std::array<UChar, 8192> units;
    std::size_t carried = 0;  // a lead surrogate whose trail comes in the next round
    UErrorCode status = U_BUFFER_OVERFLOW_ERROR;
    while (status == U_BUFFER_OVERFLOW_ERROR) {
      status = U_ZERO_ERROR;
      UChar* target = units.data() + carried;
      ucnv_toUnicode(converter, &target, units.data() + units.size(), &source, end, nullptr, true,
                     &status);
      const auto count = static_cast<std::size_t>(target - units.data());
      const bool split =
          status == U_BUFFER_OVERFLOW_ERROR && count > 0 && U16_IS_LEAD(units[count - 1]);
      carried = split ? 1 : 0;
      appendUtf8(units.data(), count - carried, text);
      if (carried != 0) units[0] = units[count - 1];
    }
    if (U_FAILURE(status)) {
      const std::string problem = conversionProblem(converter, status, encoding);
      document_ = std::move(text);
      const XmlSourceMap map(document_);
      map.locate(document_, document_.size(), error_.line, error_.column);
      error_.problem = problem;
      return false;
    }
    document_ = std::move(text);
    return true;
  }

  bool failInDeclaration(std::size_t at, std::string problem) {
    const XmlSourceMap map(declaration_);
    map.locate(declaration_, at, error_.line, error_.column);
    error_.problem = std::move(problem);
    return false;
  }

  std::string& document_;
  XmlError& error_;
  std::string declaration_;
};

}  // namespace

bool decodeXmlDocument(std::string& document, XmlError& error) {
  return Decoder(document, error).run();
}

}  // namespace QSK::Services::detail

namespace QSK::Services {

bool decodeConfigurationText(std::string& text) {
  detail::XmlError unused;
  return detail::decodeXmlDocument(text, unused);
}

}  // namespace QSK::Services
