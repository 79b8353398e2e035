// The XML configuration syntax (described at loadFromFile in
// qsk/services/configuration.h): a document element whose leaf elements are
// the entries.
#pragma once

#include <cstdint>
#include <string>

#include "configuration_content.h"

namespace QSK::Services::detail {

// Elements may nest this deep, the document element counting as one.
inline constexpr std::size_t kMaxXmlDepth = 256;

struct XmlError {
  std::uint64_t line = 0;    // 1-based
  std::uint64_t column = 0;  // 1-based, in characters
  std::string problem;
};

// Parses `document` (UTF-8; parsed in place, so its bytes are changed) and
// adds its entries to `content`, which should be empty. On the first fault
// returns false with its place and a description in `error`; `content` is
// then partly filled and should be discarded. Linear in the size of the
// document; the element tree is walked without recursion.
bool parseXmlConfiguration(std::string& document, ConfigurationContent& content, XmlError& error);

}  // namespace QSK::Services::detail
