// Where a component of an entry name is written in a configuration file, so
// that a warning can stand at the element whose name is wrong and suggest a
// correction an editor can apply. The configuration knows the positions of
// leaves only; the elements above a leaf are found from the leaf's start tag
// in the file's text: every element without child elements is a leaf, so
// between the start tag of an element and the first leaf inside it there are
// only further start tags, white space, comments and processing
// instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QSK::Framework::Remoting {

// A piece of the file's text: where it starts (1-based line, column in
// characters) and what it is.
struct TextSpot {
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::string text;
};

struct NamePlaces {
  // The "<" of the element that writes the component.
  std::int32_t line = 0;
  std::int32_t column = 0;
  // Where the component is written: the tag name in the start tag and, but
  // for an empty-element tag, in the end tag; or its part of a name
  // attribute. Empty when it cannot be rewritten as it stands (a name
  // attribute holding a reference).
  std::vector<TextSpot> spots;
};

class XmlNamePlaces {
 public:
  // `text`: the file as read. A file that is not UTF-8 (a UTF-16
  // byte-order mark or NUL bytes) gives no places.
  explicit XmlNamePlaces(std::string text);

  // The places of the component `up` components before the last of the
  // entry named `entry`, whose leaf's "<" is at `line`, `column` (up 0: the
  // leaf's own name). None when the text there does not write `entry` (the
  // file changed since it was read, or it is not UTF-8).
  std::optional<NamePlaces> find(std::string_view entry, std::int32_t line, std::int32_t column,
                                 std::size_t up) const;
  // Where the leaf whose "<" is at `line`, `column` writes `text` (its
  // value, trimmed) after any blanks; none when it does not write it so (a
  // reference, a CDATA section).
  std::optional<TextSpot> text_of(std::int32_t line, std::int32_t column,
                                  std::string_view text) const;

 private:
  struct StartTag {
    std::size_t at = 0;  // its "<"
    std::string_view name;
    std::size_t name_at = 0;
    std::string_view name_attribute;  // the value, raw
    std::size_t name_attribute_at = std::string_view::npos;
    std::size_t end = 0;  // after its ">"
    bool empty_element = false;
  };

  std::size_t offset_of(std::int32_t line, std::int32_t column) const;
  TextSpot spot_at(std::size_t offset, std::string_view text) const;
  std::optional<StartTag> start_tag_at(std::size_t at) const;
  // The start tag before `at`, across white space, comments and processing
  // instructions; none when something else comes first.
  std::optional<StartTag> start_tag_before(std::size_t at) const;
  // The offset of the name in the end tag of `tag`, or npos.
  std::size_t end_tag_name_of(const StartTag& tag) const;

  std::string text_;
  bool usable_ = false;
  std::vector<std::size_t> line_starts_;
};

}  // namespace QSK::Framework::Remoting
