#include "xml_configuration.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_words.h"
#include "service_support.h"
#include "xml_encoding.h"
#include "xml_source_map.h"
#include "xml_text.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::kConfigTypeInt64;
using QSK::Framework::kConfigTypeString;
constexpr std::size_t kNpos = std::string_view::npos;

// References, line ends and attribute blanks stay raw for xml_text to
// decode: pugixml would keep an undefined entity as text, and without those
// conversions no text moves in the buffer, so every pointer into it is an
// offset in the file. Fragment mode keeps text and a second element at the
// top level visible, to be refused here; white-space text is kept because a
// leaf's value is its text exactly as written. Embedding an element's first
// text in the element saves a node per leaf. Comments and processing
// instructions are kept for the checks that pugixml leaves out.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata | pugi::parse_declaration |
    pugi::parse_doctype | pugi::parse_fragment | pugi::parse_comments | pugi::parse_pi;
// Where elements and text are all there is, a leaf's text is one piece, and
// the only white-space text that counts is that of a leaf without any other
// content: what pugixml keeps in this mode. The white space between elements,
// a node for each line of a file otherwise, is dropped, which halves the
// tree of a typical file.
constexpr unsigned kPlainParseOptions =
    (kParseOptions & ~pugi::parse_ws_pcdata) | pugi::parse_ws_pcdata_single;

// True when no markup but elements opens in `document`: no comment, CDATA
// section, document type or processing instruction, apart from the XML
// declaration at the start. Looks for "!" and "?", which are rare in
// configuration files, eight bytes at a time.
bool onlyElementsAndText(std::string_view document) {
  std::size_t from = 0;
  const std::size_t bom = document.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (document.compare(bom, 2, "<?") == 0) {
    from = document.find("?>", bom);
    if (from == kNpos) return false;
  }
  const auto opensMarkup = [&](std::size_t at) {
    return (document[at] == '!' || document[at] == '?') && at > 0 && document[at - 1] == '<';
  };
  std::size_t at = from;
  for (; at + 8 <= document.size(); at += 8) {
    const std::uint64_t word = loadWord(document.data() + at);
    if (!holdsByte(word, '!') && !holdsByte(word, '?')) continue;
    for (std::size_t i = at; i < at + 8; ++i) {
      if (opensMarkup(i)) return false;
    }
  }
  for (; at < document.size(); ++at) {
    if (opensMarkup(at)) return false;
  }
  return true;
}

const char* describe(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_unrecognized_tag:
      return "unrecognised markup";
    case pugi::status_bad_pi:
      return "malformed processing instruction or XML declaration";
    case pugi::status_bad_comment:
      return "malformed comment";
    case pugi::status_bad_cdata:
      return "malformed CDATA section";
    case pugi::status_bad_doctype:
      return "malformed document type declaration";
    case pugi::status_bad_pcdata:
      return "malformed character data";
    case pugi::status_bad_start_element:
      return "malformed start tag";
    case pugi::status_bad_attribute:
      return "malformed attribute";
    case pugi::status_bad_end_element:
      return "malformed end tag";
    case pugi::status_end_element_mismatch:
      return "end tag does not match the open element";
    default:
      return "not well-formed XML";
  }
}

// "1." and decimal digits: the version numbers of XML 1.
bool isVersionNumber(std::string_view text) {
  if (text.size() < 3 || text.substr(0, 2) != "1.") return false;
  for (const char c : text.substr(2)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// `text` shortened and put between `open` and `close`, for messages.
std::string enclosed(char open, std::string_view text, char close) {
  std::string out(1, open);
  out += excerpt(text);
  out += close;
  return out;
}
std::string quoted(std::string_view text) { return enclosed('"', text, '"'); }
std::string tag(const char* name) { return enclosed('<', name, '>'); }

struct Attribute {
  bool present = false;
  std::size_t nameOffset = 0;
  std::size_t valueOffset = 0;
  std::string value;  // decoded
};

struct Attributes {
  Attribute name;
  Attribute type;
  Attribute list;
};

class Loader {
 public:
  Loader(std::string& document, ConfigurationContent& content, XmlError& error,
         LeafIndex* positions)
      : document_(document),
        map_(document),
        content_(content),
        error_(error),
        positions_(positions) {
    stack_.reserve(kMaxXmlDepth);
    pendingNames_.reserve(kPendingLeaves * kTypicalNameSize);
  }

  bool run() {
    if (!parseAndWalk()) return false;
    // The element tree is gone by now, which leaves its memory to the
    // positions.
    if (positions_ != nullptr) positions_->finish(map_, document_, content_.entryCount());
    return true;
  }

 private:
  struct Frame {
    pugi::xml_node element;
    pugi::xml_node next;     // the next child to visit
    std::size_t pathLength;  // of path_ before the element's component
    std::size_t components;  // of path_ before the element's component
  };

  bool parseAndWalk() {
    if (const std::size_t at = map_.forbiddenCharacter(); at != kNpos) {
      return fail(at, map_.forbiddenProblem());
    }
    pugi::xml_document tree;
    // The string's terminator is part of the buffer: pugixml takes the last
    // byte for its own terminator and would otherwise drop a character.
    const pugi::xml_parse_result parsed = tree.load_buffer_inplace(
        document_.data(), document_.size() + 1,
        onlyElementsAndText(document_) ? kPlainParseOptions : kParseOptions, pugi::encoding_utf8);
    // Memory is the process's trouble, not the file's.
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!parsed) {
      const auto at = static_cast<std::size_t>(parsed.offset);
      // pugixml places an element left open at the last byte; the fault is
      // that the file ends there.
      if (parsed.status == pugi::status_end_element_mismatch && at + 1 >= document_.size()) {
        return fail(document_.size(), "the file ends inside an element");
      }
      return fail(at, describe(parsed.status));
    }
    pugi::xml_node root;
    if (!checkTopLevel(tree, root)) return false;
    try {
      return walk(root) && addPendingLeaves();
    } catch (...) {
      // A fault of a leaf before the one that threw comes first.
      if (!addPendingLeaves()) return false;
      throw;
    }
  }

  // A fault is reported once the leaves before it are added: one of them
  // may be at fault first.
  bool fail(std::size_t offset, std::string problem) {
    if (!addPendingLeaves()) return false;
    return failHere(offset, std::move(problem));
  }
  bool failHere(std::size_t offset, std::string problem) {
    map_.locate(document_, offset, error_.line, error_.column);
    error_.problem = std::move(problem);
    return false;
  }

  // The offset of `p` in the document; `fallback` for pugixml's shared empty
  // texts, which are not in it.
  std::size_t offsetOf(const char* p, std::size_t fallback) const {
    const char* begin = document_.data();
    const std::less<const char*> before;  // a total order, also for unrelated pointers
    const bool inside = !before(p, begin) && !before(begin + document_.size(), p);
    return inside ? static_cast<std::size_t>(p - begin) : fallback;
  }
  // Where the markup of `node` starts: its "<", found from where its name
  // or value starts (the "<" itself may have become the terminator of the
  // text before it).
  std::size_t startOf(pugi::xml_node node) const {
    std::size_t at = 0;
    std::size_t lead = 0;
    switch (node.type()) {
      case pugi::node_declaration:  // <?xml
        at = offsetOf(node.name(), 0);
        lead = 2;
        break;
      case pugi::node_cdata:  // <![CDATA[
        at = offsetOf(node.value(), 0);
        lead = 9;
        break;
      case pugi::node_doctype:  // <!DOCTYPE, then blanks
        at = document_.rfind("!DOCTYPE", offsetOf(node.value(), 0));
        lead = 1;
        break;
      default:  // <name
        at = offsetOf(node.name(), 0);
        lead = 1;
        break;
    }
    return at != kNpos && at >= lead ? at - lead : 0;
  }
  // Calls `visit(text, isCdata)` for each piece of text directly in
  // `element`, in document order, while it returns true.
  template <typename Visit>
  static bool forEachText(pugi::xml_node element, Visit visit) {
    // An embedded first piece comes before every child.
    if (*element.value() != '\0' && !visit(element.value(), false)) return false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      const pugi::xml_node_type type = child.type();
      if ((type == pugi::node_pcdata || type == pugi::node_cdata) &&
          !visit(child.value(), type == pugi::node_cdata)) {
        return false;
      }
    }
    return true;
  }

  // The offset of the first non-blank character of the text directly in
  // `element`, or npos.
  std::size_t firstTextAt(pugi::xml_node element) const {
    std::size_t at = kNpos;
    forEachText(element, [&](const char* text, bool) {
      const std::size_t blank = firstNonBlank(text);
      if (blank == kNpos) return true;
      at = offsetOf(text, startOf(element)) + blank;
      return false;
    });
    return at;
  }
  // Where a fault in the value of `element` is shown.
  std::size_t textStart(pugi::xml_node element) const {
    const std::size_t at = firstTextAt(element);
    return at == kNpos ? startOf(element) : at;
  }

  bool checkTopLevel(const pugi::xml_document& tree, pugi::xml_node& root) {
    for (pugi::xml_node node = tree.first_child(); node; node = node.next_sibling()) {
      switch (node.type()) {
        case pugi::node_element:
          if (root) return fail(startOf(node), "a second document element " + tag(node.name()));
          root = node;
          break;
        case pugi::node_pcdata:
          if (const std::size_t at = firstNonBlank(node.value()); at != kNpos) {
            return fail(offsetOf(node.value(), 0) + at, "text outside the document element");
          }
          break;
        case pugi::node_cdata:
          return fail(startOf(node), "CDATA section outside the document element");
        case pugi::node_declaration:
          if (!checkDeclaration(node)) return false;
          break;
        case pugi::node_comment:
        case pugi::node_pi:
          if (!checkMarkup(node)) return false;
          break;
        case pugi::node_doctype:
          return fail(startOf(node), "document type declarations are not allowed");
        default:
          break;
      }
    }
    if (!root) return fail(document_.size(), "no document element");
    return true;
  }

  // The declaration holds version, then optionally encoding, then optionally
  // standalone, in that order and nothing else.
  bool checkDeclaration(pugi::xml_node declaration) {
    const std::size_t start = startOf(declaration);
    // pugixml takes "xml" in any case for the declaration.
    if (const std::string_view target = declaration.name(); target != "xml") {
      return fail(start + 2, "processing instruction target " + quoted(target) +
                                 " is reserved (the XML declaration begins \"<?xml\")");
    }
    const std::size_t bom = document_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (start != bom) return fail(start, "the XML declaration must open the file");
    pugi::xml_attribute attribute = declaration.first_attribute();
    const auto at = [&](pugi::xml_attribute a) { return offsetOf(a.name(), start); };
    const auto valueAt = [&](pugi::xml_attribute a) { return offsetOf(a.value(), at(a)); };
    if (!attribute || std::string_view(attribute.name()) != "version") {
      return fail(attribute ? at(attribute) : start,
                  "the XML declaration must begin with the version");
    }
    if (!isVersionNumber(attribute.value())) {
      return fail(valueAt(attribute), "version " + quoted(attribute.value()) +
                                          " is not an XML 1 version (1.0, for one)");
    }
    attribute = attribute.next_attribute();
    // decodeXmlDocument has read the encoding.
    if (attribute && std::string_view(attribute.name()) == "encoding") {
      attribute = attribute.next_attribute();
    }
    if (attribute && std::string_view(attribute.name()) == "standalone") {
      const std::string_view value = attribute.value();
      if (value != "yes" && value != "no") {
        return fail(valueAt(attribute),
                    "standalone " + quoted(value) + " is neither \"yes\" nor \"no\"");
      }
      attribute = attribute.next_attribute();
    }
    if (attribute) {
      return fail(at(attribute), quoted(attribute.name()) +
                                     " does not belong in the XML declaration (version, "
                                     "encoding and standalone, in this order)");
    }
    return true;
  }

  // pugixml applies XML's rules to the ASCII characters of names but takes
  // any byte from 0x80 for a name character: only names that hold such a
  // byte are looked at again.
  bool checkName(const char* name) {
    if (!map_.holdsNonAscii()) return true;
    const std::string_view text = name;
    if (!holdsNonAsciiByte(text)) return true;
    std::string problem;
    const std::size_t fault = nameFault(text, problem);
    return fault == kNpos || fail(offsetOf(name, 0) + fault, std::move(problem));
  }

  // Comments and processing instructions, which add nothing to the content.
  bool checkMarkup(pugi::xml_node node) {
    switch (node.type()) {
      case pugi::node_comment:
        return checkComment(node);
      case pugi::node_pi:
        return checkName(node.name());
      default:
        return true;
    }
  }

  // pugixml ends a comment at the first "-->" and takes "--" inside it.
  bool checkComment(pugi::xml_node comment) {
    const std::string_view text = comment.value();
    const std::size_t start = offsetOf(comment.value(), 0);
    if (const std::size_t dashes = text.find("--"); dashes != kNpos) {
      return fail(start + dashes, "\"--\" inside a comment");
    }
    if (!text.empty() && text.back() == '-') {
      return fail(start + text.size() - 1, "a comment must not end in \"--->\"");
    }
    return true;
  }

  bool walk(pugi::xml_node root) {
    if (!enter(root)) return false;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      const pugi::xml_node child = top.next;
      if (!child) {
        path_.resize(top.pathLength);
        components_ = top.components;
        stack_.pop_back();
        continue;
      }
      top.next = child.next_sibling();
      if (child.type() == pugi::node_element ? !enter(child) : !checkMarkup(child)) return false;
    }
    return true;
  }

  // Checks `element`; a leaf becomes a value, a container is pushed so that
  // walk() visits its children.
  bool enter(pugi::xml_node element) {
    const bool isDocument = stack_.empty();
    if (stack_.size() == kMaxXmlDepth) {
      return fail(startOf(element),
                  "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
    }
    if (!checkName(element.name())) return false;
    Attributes attributes;
    if (!readAttributes(element, attributes)) return false;
    // Children that count are elements and text: comments and processing
    // instructions are only checked, and pugixml refuses declarations and
    // document types inside elements.
    bool hasElements = false;
    for (pugi::xml_node child = element.first_child(); child && !hasElements;
         child = child.next_sibling()) {
      hasElements = child.type() == pugi::node_element;
    }
    if (!hasElements && !isDocument) return addLeaf(element, attributes);
    if (const std::size_t text = firstTextAt(element); text != kNpos) {
      return fail(text, hasElements ? "text mixed with child elements in " + tag(element.name())
                                    : "text in the document element " + tag(element.name()) +
                                          ", which holds elements only");
    }
    for (const auto& [keyword, attribute] :
         {std::pair{"type", &attributes.type}, std::pair{"list", &attributes.list}}) {
      if (attribute->present) {
        return fail(attribute->nameOffset, std::string("attribute \"") + keyword + "\" on " +
                                               tag(element.name()) + ", which is not a leaf");
      }
    }
    const std::size_t pathLength = path_.size();
    const std::size_t components = components_;
    if (!isDocument && !appendComponent(element, attributes)) return false;
    stack_.push_back(Frame{element, element.first_child(), pathLength, components});
    return true;
  }

  bool readAttributes(pugi::xml_node element, Attributes& attributes) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view key = attribute.name();
      Attribute* slot = key == "name"   ? &attributes.name
                        : key == "type" ? &attributes.type
                        : key == "list" ? &attributes.list
                                        : nullptr;
      if (!checkName(attribute.name())) return false;
      const std::size_t at = offsetOf(attribute.name(), startOf(element));
      if (slot == nullptr) return fail(at, "unknown attribute " + quoted(key));
      if (slot->present) return fail(at, "attribute " + quoted(key) + " given twice");
      slot->present = true;
      slot->nameOffset = at;
      slot->valueOffset = offsetOf(attribute.value(), at);
      TextError bad;
      if (!appendAttributeValue(attribute.value(), slot->value, bad)) {
        return fail(slot->valueOffset + bad.at, std::move(bad.problem));
      }
    }
    const Attribute& type = attributes.type;
    if (type.present && type.value != "int" && type.value != "string") {
      return fail(type.valueOffset, "bad type " + quoted(type.value) + " (known: int, string)");
    }
    const Attribute& list = attributes.list;
    if (list.present && list.value != "true" && list.value != "false") {
      return fail(list.valueOffset,
                  "bad list value " + quoted(list.value) + " (known: true, false)");
    }
    return true;
  }

  // Each component of a name counts as a level of nesting, whether elements
  // or the dots of a name attribute make it: readers that take names apart
  // (the RSM group tree and its dump among them) then see no deeper name
  // than elements can nest.
  bool appendComponent(pugi::xml_node element, const Attributes& attributes) {
    // Children of the document element start the name.
    if (stack_.size() > 1) path_ += '.';
    if (attributes.name.present) {
      const std::string& name = attributes.name.value;
      components_ += 1 + static_cast<std::size_t>(std::count(name.begin(), name.end(), '.'));
      path_ += name;
    } else {
      ++components_;
      path_ += element.name();
    }
    // The document element is the first level.
    if (components_ + 1 > kMaxXmlDepth) {
      return fail(startOf(element), "entry name nested deeper than " +
                                        std::to_string(kMaxXmlDepth) +
                                        " levels (each \".\" in a name attribute adds one)");
    }
    return true;
  }

  bool addLeaf(pugi::xml_node leaf, const Attributes& attributes) {
    for (pugi::xml_node child = leaf.first_child(); child; child = child.next_sibling()) {
      if (!checkMarkup(child)) return false;
    }
    const std::size_t pathLength = path_.size();
    const std::size_t components = components_;
    if (!appendComponent(leaf, attributes)) return false;
    std::string& text = content_.valueText();
    const std::size_t start = text.size();
    TextError bad;
    const char* badText = nullptr;
    const bool decoded = forEachText(leaf, [&](const char* raw, bool isCdata) {
      if (isCdata) {
        appendCdata(raw, text);
        return true;
      }
      badText = raw;
      return appendCharacterData(raw, text, bad);
    });
    if (!decoded) return fail(offsetOf(badText, startOf(leaf)) + bad.at, std::move(bad.problem));
    const std::int32_t type = attributes.type.value == "int" ? kConfigTypeInt64 : kConfigTypeString;
    const bool listFlag = attributes.list.value == "true";
    // An empty leaf marked as a list only makes its entry a list.
    const bool contributes = !(listFlag && text.size() == start);
    if (contributes && type == kConfigTypeInt64) {
      const std::string_view value = std::string_view(text).substr(start);
      std::int64_t unused = 0;
      switch (parseInteger(value, unused)) {
        case IntegerText::kNotInteger:
          return fail(textStart(leaf), "value " + quoted(value) + " of " + quoted(path_) +
                                           " is not a decimal integer");
        case IntegerText::kOutOfRange:
          return fail(textStart(leaf), "value " + quoted(value) + " of " + quoted(path_) +
                                           " is out of the 64-bit integer range");
        case IntegerText::kValid:
          break;
      }
    }
    if (contributes) {
      content_.endValue(start);
    } else {
      content_.discardValue(start);
    }
    if (pendingCount_ == kPendingLeaves && !addPendingLeaves()) return false;
    PendingLeaf& pending = pending_[pendingCount_];
    // The leaves of a list follow each other: such a leaf shares the name of
    // the one before, whose entry the content then finds without its index.
    // Names of different entries side by side mostly differ in size or in
    // their last byte, which are compared first.
    const auto repeats = [this](std::string_view before) {
      return before.size() == path_.size() && !before.empty() && before.back() == path_.back() &&
             before == path_;
    };
    if (pendingCount_ > 0 && repeats(pendingName(pending_[pendingCount_ - 1]))) {
      pending.nameAt = pending_[pendingCount_ - 1].nameAt;
      pending.nameSize = path_.size();
      pending.prepared = 0;
    } else {
      pending.nameAt = pendingNames_.size();
      pending.nameSize = path_.size();
      pendingNames_ += path_;
      pending.prepared = content_.prepareFindOrAdd(path_);
    }
    pending.leaf = leaf;
    pending.start = start;
    pending.type = type;
    pending.listFlag = listFlag;
    pending.contributes = contributes;
    ++pendingCount_;
    path_.resize(pathLength);
    components_ = components;
    return true;
  }

  // A leaf whose value is in the value text and whose entry is found or
  // made a few leaves later, so that the index slot that finding it reads
  // is fetched into the cache meanwhile (prepareFindOrAdd): in a large index
  // nearly every new name is a cache miss there. Leaves are added in
  // batches, which keeps the bookkeeping per leaf small.
  struct PendingLeaf {
    std::size_t nameAt = 0;  // in pendingNames_
    std::size_t nameSize = 0;
    std::uint64_t prepared = 0;
    pugi::xml_node leaf;
    std::size_t start = 0;  // of its value text
    std::int32_t type = kConfigTypeString;
    bool listFlag = false;
    bool contributes = false;  // holds a value
  };
  // bench/e2e product_reader on 1M values, CPU time of the process, against
  // adding each leaf at once: 1, 4, 8 and 16 leaves pending take sdc from
  // 496 to 482, 463, 461 and 452 ms, ncc from 806 to 755, 724, 723 and 711.
  static constexpr std::size_t kPendingLeaves = 16;
  // The names share one buffer that keeps its capacity: a string of its own
  // per leaf moved where the allocator puts the load's large blocks, and
  // repeated loads of an sdc file of 100k values then took 36% more page
  // faults (product_reader, 42k against 57k in 10 reads).
  static constexpr std::size_t kTypicalNameSize = 64;

  // Adds the leaves pending, in document order, up to a fault; the leaves
  // after a fault are dropped.
  bool addPendingLeaves() {
    const std::size_t count = std::exchange(pendingCount_, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const PendingLeaf& pending = pending_[i];
      const std::string_view name = pendingName(pending);
      bool created = false;
      const std::size_t index = content_.findOrAdd(name, pending.prepared, pending.type, created);
      ConfigurationContent::Entry& entry = content_.entry(index);
      if (entry.type != pending.type) return typeFault(name, pending, entry);
      entry.listFlag = entry.listFlag || pending.listFlag;
      if (positions_ != nullptr) {
        positions_->addLeaf(index, startOf(pending.leaf), pending.contributes);
      }
      if (pending.contributes) content_.addEndedValue(index, pending.start);
    }
    pendingNames_.clear();
    return true;
  }

  std::string_view pendingName(const PendingLeaf& pending) const {
    return std::string_view(pendingNames_).substr(pending.nameAt, pending.nameSize);
  }

  bool typeFault(std::string_view name, const PendingLeaf& pending,
                 const ConfigurationContent::Entry& entry) {
    const auto typeName = [](std::int32_t code) {
      return code == kConfigTypeInt64 ? "int" : "string";
    };
    return failHere(startOf(pending.leaf),
                    "leaves of " + quoted(name) + " differ in type: " + typeName(pending.type) +
                        " here, " + typeName(static_cast<std::int32_t>(entry.type)) + " before");
  }

  std::string& document_;
  const XmlSourceMap map_;
  ConfigurationContent& content_;
  XmlError& error_;
  std::vector<Frame> stack_;    // the open containers, the document element first
  std::string path_;            // the entry name of the element being visited
  std::size_t components_ = 0;  // in path_
  LeafIndex* positions_;        // null unless the caller keeps positions
  // Leaves whose value is written but not yet added, in document order.
  std::array<PendingLeaf, kPendingLeaves> pending_;
  std::size_t pendingCount_ = 0;
  std::string pendingNames_;  // their entry names, one after the other
};

}  // namespace

bool parseXmlConfiguration(std::string& document, ConfigurationContent& content, XmlError& error,
                           LeafIndex* positions) {
  if (!decodeXmlDocument(document, error)) return false;
  if (!Loader(document, content, error, positions).run()) return false;
  content.finishLoad();
  return true;
}

}  // namespace QSK::Services::detail
