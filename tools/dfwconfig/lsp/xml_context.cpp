#include "tools/dfwconfig/lsp/xml_context.h"

#include <algorithm>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool endsName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '=';
}

// The value of attribute `name` in the tag text `tag` (after the tag name).
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = 0; (at = tag.find(name, at)) != kNone; at += name.size()) {
    if (at > 0 && !endsName(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == kNone) return std::nullopt;
    return std::string(tag.substr(i + 1, close - i - 1));
  }
  return std::nullopt;
}

// Whether the element whose start tag ends before `from` has no child
// element: the next tag after it (comments and the like skipped) is an end
// tag.
bool isLeaf(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('<', from); at != kNone; at = text.find('<', at + 1)) {
    if (text.compare(at, 4, "<!--") == 0) {
      at = text.find("-->", at);
    } else if (text.compare(at, 2, "<?") == 0) {
      at = text.find("?>", at);
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      at = text.find("]]>", at);
    } else {
      return text.compare(at, 2, "</") == 0;
    }
    if (at == kNone) return true;
  }
  return true;
}

// A start or end tag.
struct Tag {
  std::size_t at = 0;  // its "<"
  bool closing = false;
  std::size_t nameStart = 0;
  std::size_t nameEnd = 0;
  std::size_t end = kNone;  // its ">"; none: not closed

  bool selfClosing(std::string_view text) const {
    return !closing && end != kNone && text[end - 1] == '/';
  }
  std::string_view name(std::string_view text) const {
    return text.substr(nameStart, nameEnd - nameStart);
  }
  // The component it names: a start tag's name attribute, else its name.
  std::string component(std::string_view text) const {
    if (!closing && end != kNone) {
      if (auto named = attribute(text.substr(nameEnd, end - nameEnd), "name")) return *named;
    }
    return std::string(name(text));
  }
};

// Calls visit(tag) for each tag that starts before `limit`, in order, until
// it returns false; comments, processing instructions, CDATA sections and
// declarations are skipped, and a construct that is not closed ends the
// walk (a tag that is not is still visited).
template <typename Visit>
void walkTags(std::string_view text, std::size_t limit, Visit&& visit) {
  for (std::size_t at = text.find('<'); at != kNone && at < limit; at = text.find('<', at + 1)) {
    const auto skipTo = [&](std::string_view end) {
      const std::size_t found = text.find(end, at);
      return found == kNone ? kNone : found + end.size() - 1;
    };
    if (text.compare(at, 4, "<!--") == 0) {
      at = skipTo("-->");
    } else if (text.compare(at, 2, "<?") == 0) {
      at = skipTo("?>");
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      at = skipTo("]]>");
    } else if (text.compare(at, 2, "<!") == 0) {
      at = skipTo(">");
    } else {
      Tag tag;
      tag.at = at;
      tag.closing = text.compare(at, 2, "</") == 0;
      tag.nameStart = at + (tag.closing ? 2 : 1);
      tag.nameEnd = tag.nameStart;
      while (tag.nameEnd < text.size() && !endsName(text[tag.nameEnd]) &&
             text[tag.nameEnd] != '<') {
        ++tag.nameEnd;
      }
      tag.end = text.find('>', tag.nameEnd);
      if (!visit(tag)) return;
      at = tag.end;
    }
    if (at == kNone) return;
  }
}

// An element whose start tag has been seen and its end tag not.
struct OpenElement {
  std::string_view name;
  std::string component;
  std::size_t start = 0;  // its "<"
  bool hasChild = false;
  bool listMarked = false;       // list="true"
  std::size_t contentStart = 0;  // after its start tag
};

std::vector<std::string> componentsBelowRoot(const std::vector<OpenElement>& open) {
  std::vector<std::string> components;
  for (std::size_t i = 1; i < open.size(); ++i) components.push_back(open[i].component);
  return components;
}

}  // namespace

XmlPlace xmlPlaceAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  XmlPlace place;
  std::vector<OpenElement> open;  // the document element first
  bool found = false;
  walkTags(text, offset, [&](const Tag& tag) {
    if (offset >= tag.nameStart && offset <= tag.nameEnd) {
      // The place is in this tag's name.
      found = true;
      place.ancestors = componentsBelowRoot(open);
      std::string component = tag.component(text);
      if (tag.closing) {
        if (!place.ancestors.empty()) place.ancestors.pop_back();
        place.inDocumentElement = open.size() > 1;
        // The end tag of the innermost element names what that names.
        if (!open.empty() && open.back().name == tag.name(text)) {
          component = open.back().component;
          place.leaf = !open.back().hasChild;
        }
      } else {
        place.inDocumentElement = !open.empty();
        place.typedPrefix = std::string(text.substr(tag.nameStart, offset - tag.nameStart));
        if (tag.end != kNone) place.leaf = tag.selfClosing(text) || isLeaf(text, tag.end + 1);
      }
      if (!component.empty()) {
        place.name = std::move(component);
        place.nameStart = tag.nameStart;
        place.nameEnd = tag.nameEnd;
      }
      return false;
    }
    if (tag.end == kNone) return false;
    if (tag.closing) {
      if (!open.empty()) open.pop_back();
    } else {
      if (!open.empty()) open.back().hasChild = true;
      if (!tag.selfClosing(text)) open.push_back({tag.name(text), tag.component(text), tag.at});
    }
    return true;
  });
  if (!found) {
    place.ancestors = componentsBelowRoot(open);
    place.inDocumentElement = !open.empty();
  }
  return place;
}

std::vector<XmlLeaf> xmlLeaves(std::string_view text) {
  std::vector<XmlLeaf> leaves;
  std::vector<OpenElement> open;  // the document element first
  const auto addLeaf = [&](const std::string& component, std::size_t start, std::size_t end,
                           bool emptyList) {
    std::string entry;
    for (std::size_t i = 1; i < open.size(); ++i) entry += open[i].component + ".";
    leaves.push_back({entry + component, start, end, !emptyList});
  };
  walkTags(text, kNone, [&](const Tag& tag) {
    if (tag.end == kNone) return false;
    if (tag.closing) {
      if (open.empty()) return true;
      OpenElement element = std::move(open.back());
      open.pop_back();
      if (!open.empty() && !element.hasChild) {
        addLeaf(element.component, element.start, tag.end + 1,
                element.listMarked && tag.at == element.contentStart);
      }
      return true;
    }
    const bool list = attribute(text.substr(tag.nameEnd, tag.end - tag.nameEnd), "list") == "true";
    if (!open.empty()) open.back().hasChild = true;
    if (tag.selfClosing(text)) {
      if (!open.empty()) addLeaf(tag.component(text), tag.at, tag.end + 1, list);
    } else {
      open.push_back({tag.name(text), tag.component(text), tag.at, false, list, tag.end + 1});
    }
    return true;
  });
  return leaves;
}

}  // namespace QSK::Tools::DfwConfig::Lsp
