// Where in the element tree a place of an XML text is, as far as the text
// up to it tells: for hover and completion, also while the text is being
// typed and not well-formed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QSK::Tools::DfwConfig::Lsp {

struct XmlPlace {
  // The component names (tag, or the value of a name attribute) of the
  // elements open around the place, from the document element's child
  // down; the document element itself is not among them.
  std::vector<std::string> ancestors;
  bool inDocumentElement = false;  // false: before or outside it
  // A tag name at the place (of a start or end tag): its component name
  // (of the element an end tag closes), where it is, and whether its
  // element has no child element (a leaf).
  std::optional<std::string> name;
  std::size_t nameStart = 0;
  std::size_t nameEnd = 0;
  bool leaf = false;
  // The place is in a start tag's name (also one being typed, right after
  // "<"): the part of the name before it.
  std::optional<std::string> typedPrefix;
};

// The place at byte `offset` of `text`. Comments, processing instructions,
// CDATA sections and declarations are skipped; an unclosed construct
// ends the scan.
XmlPlace xmlPlaceAt(std::string_view text, std::size_t offset);

// A leaf element of the document element: an entry's value, as the
// configuration reads the file.
struct XmlLeaf {
  std::string entry;      // its components below the document element, joined by "."
  std::size_t start = 0;  // the "<" of its start tag
  std::size_t end = 0;    // after the ">" of its end (or empty-element) tag
  // False for an empty leaf marked list="true": it only makes its entry a
  // list.
  bool addsValue = true;
};

// The leaves of `text` in document order, up to the first construct that
// is not closed.
std::vector<XmlLeaf> xmlLeaves(std::string_view text);

}  // namespace QSK::Tools::DfwConfig::Lsp
