// The encoding of a configuration file: how its bytes become the UTF-8 text
// that the parser reads.
//
// UTF-8 (with or without a byte-order mark) is read as it is; UTF-16 with a
// byte-order mark (or without one, when the XML declaration names UTF-16LE
// or UTF-16BE), and any other encoding that the declaration names and ICU
// converts, are converted to UTF-8 first. Conversion keeps characters one
// for one, so lines and columns counted on the text are the file's.
#pragma once

#include <string>

#include "xml_configuration.h"

namespace QSK::Services::detail {

// Makes `document`, the bytes of a file, UTF-8: unchanged (no copy) when it
// is UTF-8 already; otherwise replaced by its conversion, without a
// byte-order mark. On a fault returns false with its place and what is
// wrong in `error`: a declaration that contradicts the bytes (a UTF-16
// byte-order mark and encoding="UTF-8"), an encoding that ICU does not
// know, bytes that are not characters of the encoding. `document` then
// holds as much of the text as could be read: converted up to the bad
// bytes, converted by its byte-order mark where the declaration disagrees,
// or unchanged.
bool decodeXmlDocument(std::string& document, XmlError& error);

}  // namespace QSK::Services::detail
