/*
 * Finds where a name component or a value is written in the raw bytes of an XML text, without
 * building a tree. The constructor indexes the line starts; a query turns its line and column into
 * a byte offset and parses the start tag there. For a component further up, the search steps
 * backwards from start tag to start tag, matching the entry's components from last to first.
 * Offsets found this way are turned back into lines and columns counted in characters. Parsed tags
 * hold views into the stored text, so they must not outlive the object.
 */
#include "framework/remoting/dfw/config/xml_name_places.h"

#include <algorithm>
#include <utility>

namespace QSK::Framework::Remoting {

namespace {

constexpr std::size_t kNpos = std::string_view::npos;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the others
// counts characters: "é" is C3 A9, and A9 & C0 gives 80.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The components of an element: its name attribute split at ".", or its
// tag, each with its offset in the text.
std::vector<std::pair<std::string_view, std::size_t>> split_components(std::string_view text,
                                                                       std::size_t at) {
  std::vector<std::pair<std::string_view, std::size_t>> parts;
  std::size_t start = 0;
  // The piece after the last dot is added below the loop, so even an empty text yields one (empty)
  // component. "x.y" at offset 12 gives "x" at 12 and "y" at 14.
  for (std::size_t dot = text.find('.'); dot != kNpos;
       start = dot + 1, dot = text.find('.', start)) {
    parts.emplace_back(text.substr(start, dot - start), at + start);
  }
  parts.emplace_back(text.substr(start), at + start);
  return parts;
}

}  // namespace

XmlNamePlaces::XmlNamePlaces(std::string text) : text_(std::move(text)) {
  const bool utf16 = text_.starts_with("\xFF\xFE") || text_.starts_with("\xFE\xFF");
  usable_ = !utf16 && text_.find('\0') == std::string::npos;
  if (!usable_) return;
  // A byte-order mark is no character of the first line.
  line_starts_.push_back(text_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // CR LF counts as one line end, taken at the LF: "a\r\nb" has lines starting at 0 and 3. A
    // lone CR ends a line too.
    const bool ends_line =
        text_[i] == '\n' || (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n'));
    if (ends_line) line_starts_.push_back(i + 1);
  }
}

std::size_t XmlNamePlaces::offset_of(std::int32_t line, std::int32_t column) const {
  if (line < 1 || column < 1 || static_cast<std::size_t>(line) > line_starts_.size()) return kNpos;
  std::size_t at = line_starts_[line - 1];
  for (std::int32_t c = 1; c < column; ++c) {
    if (at >= text_.size()) return kNpos;
    ++at;
    while (at < text_.size() && is_continuation(text_[at])) ++at;
  }
  // This can equal the text's size, when the column is one past the last character; start_tag_at
  // refuses that value and kNpos alike.
  return at;
}

TextSpot XmlNamePlaces::spot_at(std::size_t offset, std::string_view text) const {
  // Picks the last line start that is not after `offset`. The offset must not lie before the first
  // start (3 after a byte-order mark), or this would step in front of begin().
  const auto line = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset) - 1;
  std::int32_t column = 1;
  for (std::size_t at = *line; at < offset; ++at) {
    if (!is_continuation(text_[at])) ++column;
  }
  return {static_cast<std::int32_t>(line - line_starts_.begin() + 1), column, std::string(text)};
}

std::optional<XmlNamePlaces::StartTag> XmlNamePlaces::start_tag_at(std::size_t at) const {
  const std::string_view text = text_;
  if (at >= text.size() || text[at] != '<' || at + 1 == text.size() || text[at + 1] == '/' ||
      text[at + 1] == '!' || text[at + 1] == '?') {
    return std::nullopt;
  }
  StartTag tag;
  tag.at = at;
  std::size_t i = at + 1;
  while (i < text.size() && !is_blank(text[i]) && text[i] != '/' && text[i] != '>') ++i;
  tag.name_at = at + 1;
  tag.name = text.substr(at + 1, i - at - 1);
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size()) return std::nullopt;
    if (text[i] == '>' || text.compare(i, 2, "/>") == 0) {
      tag.empty_element = text[i] == '/';
      tag.end = i + (tag.empty_element ? 2 : 1);
      return tag;
    }
    const std::size_t name_start = i;
    while (i < text.size() && text[i] != '=' && !is_blank(text[i])) ++i;
    const std::string_view attribute = text.substr(name_start, i - name_start);
    while (i < text.size() && (is_blank(text[i]) || text[i] == '=')) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
    // A value runs to the next quote of the kind that opened it, so the ">" in x='>' does not end
    // the tag.
    const std::size_t close = text.find(text[i], i + 1);
    if (close == kNpos) return std::nullopt;
    if (attribute == "name") {
      tag.name_attribute_at = i + 1;
      tag.name_attribute = text.substr(i + 1, close - i - 1);
    }
    i = close + 1;
  }
  return std::nullopt;
}

std::optional<XmlNamePlaces::StartTag> XmlNamePlaces::start_tag_before(std::size_t at) const {
  const std::string_view text = text_;
  while (at > 0) {
    if (is_blank(text[at - 1])) {
      --at;
      continue;
    }
    const std::string_view before = text.substr(0, at);
    // Comments and processing instructions end in ">" as well, so they are tested before the plain
    // tag; otherwise the search for "<" would stop at the <b> inside <!-- <b> -->.
    if (before.ends_with("-->")) {
      at = before.rfind("<!--");
    } else if (before.ends_with("?>")) {
      at = before.rfind("<?");
    } else if (before.ends_with(">")) {
      // A "<" stands in no attribute value, so the last one opens the tag;
      // an empty element is a whole leaf, no start of one around this.
      std::optional<StartTag> tag = start_tag_at(before.rfind('<'));
      if (tag && tag->empty_element) return std::nullopt;
      // Empty too when the last "<" opens an end tag, because start_tag_at refuses "</": the walk
      // does not pass a preceding sibling such as <d>2</d>.
      return tag;
    } else {
      return std::nullopt;
    }
    // No opening was found; going on with kNpos would index outside the text.
    if (at == kNpos) return std::nullopt;
  }
  return std::nullopt;
}

std::size_t XmlNamePlaces::end_tag_name_of(const StartTag& tag) const {
  const std::string_view text = text_;
  // Counts the elements still open, `tag` included. For the outer element of
  // <a><a><b>1</b></a><d>2</d></a> it goes 1, 2, 3, 2, 1, 2, 1, 0, so the inner </a> is not
  // mistaken for the end.
  std::size_t depth = 1;
  std::size_t at = tag.end;
  while ((at = text.find('<', at)) != kNpos) {
    const std::string_view rest = text.substr(at);
    const auto skip_to = [&](std::string_view close) {
      const std::size_t end = text.find(close, at);
      return end == kNpos ? kNpos : end + close.size();
    };
    // Comments and CDATA sections are skipped whole, since a "<" inside them opens no tag and
    // would upset the depth.
    if (rest.starts_with("<!--")) {
      at = skip_to("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = skip_to("]]>");
    } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
      at = skip_to(">");
    } else if (rest.starts_with("</")) {
      if (--depth == 0) return at + 2;
      at += 2;
    } else {
      const std::optional<StartTag> inner = start_tag_at(at);
      if (!inner) return kNpos;
      if (!inner->empty_element) ++depth;
      at = inner->end;
    }
    if (at == kNpos) return kNpos;
  }
  return kNpos;
}

std::optional<TextSpot> XmlNamePlaces::text_of(std::int32_t line, std::int32_t column,
                                               std::string_view text) const {
  if (!usable_ || text.empty()) return std::nullopt;
  const std::optional<StartTag> tag = start_tag_at(offset_of(line, column));
  if (!tag || tag->empty_element) return std::nullopt;
  std::size_t at = tag->end;
  while (at < text_.size() && is_blank(text_[at])) ++at;
  // `at` is at most the text's size here, so compare cannot throw for its position.
  if (text_.compare(at, text.size(), text) != 0) return std::nullopt;
  return spot_at(at, text);
}

std::optional<NamePlaces> XmlNamePlaces::find(std::string_view entry, std::int32_t line,
                                              std::int32_t column, std::size_t up) const {
  if (!usable_) return std::nullopt;
  const std::vector<std::pair<std::string_view, std::size_t>> wanted = split_components(entry, 0);
  if (up >= wanted.size()) return std::nullopt;
  std::optional<StartTag> tag = start_tag_at(offset_of(line, column));
  // Components still to pass, from the last one backwards.
  std::size_t remaining = up;
  std::size_t component = wanted.size();  // one past the element's last component
  // Each round matches one element against the tail of the components not yet matched. `remaining`
  // stays below `component`, as both shrink by the same amount, so the wanted component is reached
  // before the entry runs out.
  while (tag) {
    const bool by_attribute = tag->name_attribute_at != kNpos;
    const auto parts = by_attribute ? split_components(tag->name_attribute, tag->name_attribute_at)
                                    : split_components(tag->name, tag->name_at);
    // Also keeps the unsigned subtraction below from wrapping.
    if (parts.size() > component) return std::nullopt;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].first != wanted[component - parts.size() + i].first) return std::nullopt;
    }
    if (remaining < parts.size()) {
      const auto& [name, at] = parts[parts.size() - 1 - remaining];
      NamePlaces places;
      const TextSpot element = spot_at(tag->at, {});
      places.line = element.line;
      places.column = element.column;
      if (!by_attribute) {
        places.spots.push_back(spot_at(at, name));
        const std::size_t end_name = tag->empty_element ? kNpos : end_tag_name_of(*tag);
        // The end tag is found by depth alone, so its name is compared before it is offered as a
        // second spot.
        if (end_name != kNpos && std::string_view(text_).substr(end_name, name.size()) == name) {
          places.spots.push_back(spot_at(end_name, name));
        }
      } else if (tag->name_attribute.find('&') == kNpos) {
        places.spots.push_back(spot_at(at, name));
      }
      return places;
    }
    // For "x.y.b" with `up` 1, the leaf <b> leaves `remaining` 0 and `component` 2; the next
    // element, named "x.y", then matches the first two components and gives its last part, "y".
    remaining -= parts.size();
    component -= parts.size();
    tag = start_tag_before(tag->at);
  }
  return std::nullopt;
}

}  // namespace QSK::Framework::Remoting
