#include "tools/dfwconfig/lsp/xml_context.h"

#include <algorithm>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

bool endsName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '=';
}

// The value of attribute `name` in the tag text `tag` (after the tag name).
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
    if (at > 0 && !endsName(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(i + 1, close - i - 1));
  }
  return std::nullopt;
}

// Whether the element whose start tag ends before `from` has no child
// element: the next tag after it (comments and the like skipped) is an end
// tag.
bool isLeaf(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('<', from); at != std::string_view::npos;
       at = text.find('<', at + 1)) {
    if (text.compare(at, 4, "<!--") == 0) {
      at = text.find("-->", at);
    } else if (text.compare(at, 2, "<?") == 0) {
      at = text.find("?>", at);
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      at = text.find("]]>", at);
    } else {
      return text.compare(at, 2, "</") == 0;
    }
    if (at == std::string_view::npos) return true;
  }
  return true;
}

}  // namespace

XmlPlace xmlPlaceAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  XmlPlace place;
  std::vector<std::string> open;  // the document element first
  for (std::size_t at = text.find('<'); at != std::string_view::npos && at < offset;
       at = text.find('<', at + 1)) {
    const auto skipTo = [&](std::string_view end) {
      const std::size_t found = text.find(end, at);
      return found == std::string_view::npos ? std::string_view::npos : found + end.size() - 1;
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
      const bool closing = text.compare(at, 2, "</") == 0;
      const std::size_t nameStart = at + (closing ? 2 : 1);
      std::size_t nameEnd = nameStart;
      while (nameEnd < text.size() && !endsName(text[nameEnd]) && text[nameEnd] != '<') ++nameEnd;
      const std::size_t tagEnd = text.find('>', nameEnd);
      if (offset >= nameStart && offset <= nameEnd) {
        // The place is in this tag's name.
        if (open.size() > 1) place.ancestors.assign(open.begin() + 1, open.end());
        if (closing && !place.ancestors.empty()) place.ancestors.pop_back();
        place.inDocumentElement = !open.empty() && !(closing && open.size() == 1);
        if (!closing) place.typedPrefix = std::string(text.substr(nameStart, offset - nameStart));
        std::string component(text.substr(nameStart, nameEnd - nameStart));
        if (!closing && tagEnd != std::string_view::npos) {
          const std::string_view tag = text.substr(nameEnd, tagEnd - nameEnd);
          if (auto named = attribute(tag, "name")) component = *named;
          place.leaf = isLeaf(text, tagEnd + 1);
        }
        if (!component.empty()) {
          place.name = std::move(component);
          place.nameStart = nameStart;
          place.nameEnd = nameEnd;
        }
        return place;
      }
      if (tagEnd == std::string_view::npos) break;
      if (closing) {
        if (!open.empty()) open.pop_back();
      } else if (text[tagEnd - 1] != '/') {
        const std::string_view tag = text.substr(nameEnd, tagEnd - nameEnd);
        std::optional<std::string> named = attribute(tag, "name");
        open.push_back(named ? *named : std::string(text.substr(nameStart, nameEnd - nameStart)));
      }
      at = tagEnd;
    }
    if (at == std::string_view::npos) break;
  }
  if (open.size() > 1) place.ancestors.assign(open.begin() + 1, open.end());
  place.inDocumentElement = !open.empty();
  return place;
}

}  // namespace QSK::Tools::DfwConfig::Lsp
