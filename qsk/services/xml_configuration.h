// The XML configuration syntax (described at loadFromFile in
// qsk/services/configuration.h): a document element whose leaf elements are
// the entries.
#pragma once

#include <cstdint>
#include <string>

#include "configuration_content.h"
#include "leaf_index.h"

namespace QSK::Services::detail {

// Elements may nest this deep, the document element counting as one; so may
// the components of an entry name below it, dots in name attributes included.
inline constexpr std::size_t kMaxXmlDepth = 256;

struct XmlError {
  std::uint64_t line = 0;    // 1-based
  std::uint64_t column = 0;  // 1-based, in characters
  std::string problem;
};

// Parses `document`, the bytes of a file (made UTF-8 by decodeXmlDocument
// in xml_encoding.h, then parsed in place, so its bytes are changed), and
// adds its entries to `content`, which should be empty; with `positions`
// (empty), also keeps there where each leaf's "<" is. A successful parse finishes
// the load of `content` (ConfigurationContent::finishLoad). On the first fault returns
// false with its place and a description in `error`; `content` (and
// `positions`) are then partly filled and should be discarded. Raises
// std::bad_alloc when memory runs out, which is no fault of the document.
// Linear in the size of the document; the element tree is walked without
// recursion.
bool parseXmlConfiguration(std::string& document, ConfigurationContent& content, XmlError& error,
                           LeafIndex* positions = nullptr);

}  // namespace QSK::Services::detail
