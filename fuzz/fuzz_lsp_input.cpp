// The language server's input side, as far as it runs without the
// component: the framing of standard input, the ids its reading thread
// tracks, what JSON-RPC makes of each body, and what the server reads of
// the params before any read (settings, a document's URI and kind, a
// document's text and its changes), and hover and completion on the text
// as it stands, before any read has given records.
//
// Input: one byte, whose low six bits give the size of the pieces in which
// standard input arrives (1 to 64 bytes) and whose top bit the client's
// position encoding (UTF-8 or UTF-16); then the bytes of standard input.
//
// Beyond not crashing: a body read, framed again, reads back as itself; a
// request has a string or integer id and an error a JSON-RPC code; settings
// read twice are those read once, and a refused setting changes nothing;
// a file pattern matches a name exactly when a plain reference matcher says
// so; a document stays valid UTF-8 through any edits, and its line index
// agrees with its text (each line without line ends where the index puts
// it, its start and end convert to positions and back); the place of a
// position names a tag within the text and a typed prefix that ends there,
// and the leaves of a text are tags of it in document order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/dfwconfig/lsp/dsc_help.h"
#include "tools/dfwconfig/lsp/framing.h"
#include "tools/dfwconfig/lsp/ncc_help.h"
#include "tools/dfwconfig/lsp/rpc_message.h"
#include "tools/dfwconfig/lsp/rsm_help.h"
#include "tools/dfwconfig/lsp/settings.h"
#include "tools/dfwconfig/lsp/text_document.h"
#include "tools/dfwconfig/lsp/xml_context.h"

namespace {

using Json = nlohmann::json;
using namespace QSK::Tools::DfwConfig::Lsp;

// Standard input, handed out `piece` bytes at a time.
class PiecewiseInput {
 public:
  PiecewiseInput(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

  std::size_t read(char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, piece_, bytes_.size()});
    bytes_.copy(buffer, n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

void check_framing(const std::string& body) {
  const std::string text = framed(body);
  PiecewiseInput input(text, text.size());
  MessageReader reader([&](char* buffer, std::size_t size) { return input.read(buffer, size); });
  std::string error;
  const std::optional<std::string> read = reader.next(error);
  QSK_FUZZ_CHECK(read && *read == body, "a framed body of " << body.size() << " bytes read back as "
                                                            << (read ? read->size() : 0)
                                                            << " bytes: " << error);
  QSK_FUZZ_CHECK(!reader.next(error) && error.empty(), "more after one framed body: " << error);
}

// Whether `pattern` ("*": any bytes, "?": one) matches all of `name`, by
// the table of which prefixes match which.
bool reference_match(std::string_view pattern, std::string_view name) {
  std::vector<bool> row(name.size() + 1, false);  // pattern prefix so far vs name prefixes
  row[0] = true;
  for (const char p : pattern) {
    std::vector<bool> next(name.size() + 1, false);
    for (std::size_t n = 0; n <= name.size(); ++n) {
      if (p == '*') {
        next[n] = row[n] || (n > 0 && next[n - 1]);
      } else if (n > 0) {
        next[n] = row[n - 1] && (p == '?' || p == name[n - 1]);
      }
    }
    row = std::move(next);
  }
  return row[name.size()];
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

void check_document(const TextDocument& document, PositionEncoding encoding) {
  const std::string& text = document.text();
  QSK_FUZZ_CHECK(valid_utf8(text), "the text is no longer UTF-8");
  QSK_FUZZ_CHECK(document.lineCount() >= 1, "no line");
  for (std::size_t i = 0; i < document.lineCount(); ++i) {
    const std::string_view line = document.line(i);
    QSK_FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos,
                   "line " << i << " holds a line end");
    const auto start = static_cast<std::size_t>(line.data() - text.data());
    const auto number = static_cast<std::uint32_t>(i);
    QSK_FUZZ_CHECK(document.offsetOf({number, 0}, encoding) == start,
                   "line " << i << " starts at " << document.offsetOf({number, 0}, encoding)
                           << ", not " << start);
    const Position end = document.positionOf(start + line.size(), encoding);
    QSK_FUZZ_CHECK(end.line == number && document.offsetOf(end, encoding) == start + line.size(),
                   "the end of line " << i << " is at line " << end.line);
    // Past the end of a line stands for its end.
    QSK_FUZZ_CHECK(document.offsetOf({number, UINT32_MAX}, encoding) == start + line.size(),
                   "beyond the end of line " << i);
  }
  const Position last = document.positionOf(text.size(), encoding);
  QSK_FUZZ_CHECK(last.line + 1 == document.lineCount(), "the text ends on line " << last.line);
}

// What hover and completion at byte `offset` of `text` find, for each kind
// of file, as before the first read.
void check_place(std::string_view text, std::size_t offset) {
  const XmlPlace place = xmlPlaceAt(text, offset);
  if (place.name) {
    QSK_FUZZ_CHECK(place.nameStart <= place.nameEnd && place.nameEnd <= text.size(),
                   "a name from " << place.nameStart << " to " << place.nameEnd);
  }
  if (place.typedPrefix) {
    const std::size_t length = place.typedPrefix->size();
    QSK_FUZZ_CHECK(length <= offset && text.substr(offset - length, length) == *place.typedPrefix,
                   "the typed prefix \"" << *place.typedPrefix << "\" does not end at " << offset);
  }
  if (place.inDocumentElement && place.name) {
    rsmHover(place);
    nccHover(place, nullptr);
  }
  if (place.inDocumentElement && place.typedPrefix) {
    rsmNamesAt(place);
    nccNamesAt(place);
  }
  dscHover(text, offset, nullptr, "not read");
  std::size_t previous = 0;
  for (const XmlLeaf& leaf : xmlLeaves(text)) {
    QSK_FUZZ_CHECK(leaf.start < leaf.end && leaf.end <= text.size() && text[leaf.start] == '<' &&
                       text[leaf.end - 1] == '>',
                   "a leaf from " << leaf.start << " to " << leaf.end);
    QSK_FUZZ_CHECK(leaf.start >= previous, "a leaf at " << leaf.start << " after " << previous);
    previous = leaf.end;
  }
}

// The settings of `json` as the server takes them, read twice.
void read_settings(const Json& json, ServerSettings& settings) {
  ServerSettings once = settings;
  std::string error;
  if (!readSettings(json, once, error)) {
    QSK_FUZZ_CHECK(!error.empty(), "refused without a reason");
    QSK_FUZZ_CHECK(once == settings, "a refused setting changed the settings");
    return;
  }
  ServerSettings twice = once;
  QSK_FUZZ_CHECK(readSettings(json, twice, error) && twice == once,
                 "the settings read again are others");
  settings = std::move(once);
}

void check_patterns(const ServerSettings& settings, std::string_view name) {
  for (const auto& patterns : settings.filePatterns) {
    for (const std::string& pattern : patterns) {
      QSK_FUZZ_CHECK(matchesPattern(pattern, name) == reference_match(pattern, name),
                     "pattern \"" << pattern << "\" and name \"" << name << "\"");
    }
  }
}

// The client's state that the messages build.
struct Session {
  PositionEncoding encoding = PositionEncoding::kUtf16;
  ServerSettings settings;
  TextDocument document;
};

void take(const Json& message, Session& session) {
  // What the reading thread tracks of every message before it is handled.
  requestKey(member(message, "id"));
  requestKey(member(member(message, "params"), "id"));
  const IncomingMessage incoming = classifyMessage(message);
  if (incoming.kind == IncomingMessage::Kind::kInvalid) {
    QSK_FUZZ_CHECK(incoming.error.code < 0 && !incoming.error.message.empty(),
                   "an error without code");
    QSK_FUZZ_CHECK(
        incoming.id.is_null() || incoming.id.is_string() || incoming.id.is_number_integer(),
        "an error answered at id " << incoming.id.dump());
    return;
  }
  if (incoming.kind == IncomingMessage::Kind::kIgnored) return;
  if (incoming.kind == IncomingMessage::Kind::kRequest) {
    QSK_FUZZ_CHECK(!requestKey(incoming.id).empty(), "a request without a usable id");
  }
  const Json& params = *incoming.params;
  const std::string& method = incoming.method;
  try {
    if (method == "initialize") {
      read_settings(member(params, "initializationOptions"), session.settings);
    } else if (method == "workspace/didChangeConfiguration") {
      read_settings(member(params, "settings"), session.settings);
    } else if (method == "textDocument/didOpen") {
      const Json& item = member(params, "textDocument");
      const std::string path = pathOfUri(stringMember(item, "uri"));
      check_patterns(session.settings, path.substr(path.find_last_of('/') + 1));
      operationForDocument(path, session.settings);
      session.document = TextDocument(stringMember(item, "text"));
      check_document(session.document, session.encoding);
    } else if (method == "textDocument/didChange") {
      TextDocument changed = session.document;
      applyContentChanges(changed, member(params, "contentChanges"), session.encoding);
      check_document(changed, session.encoding);
      session.document = std::move(changed);
    } else if (method == "textDocument/hover" || method == "textDocument/completion") {
      const std::size_t offset =
          session.document.offsetOf(positionMember(params, "position"), session.encoding);
      QSK_FUZZ_CHECK(offset <= session.document.text().size(), "a position past the text");
      check_place(session.document.text(), offset);
    } else if (method == "textDocument/codeAction") {
      rangeMember(params, "range");
    }
  } catch (const RpcError& error) {
    QSK_FUZZ_CHECK(error.code == kInvalidParams && !error.message.empty(),
                   "params refused with " << error.code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Session session;
  session.encoding = (data[0] & 0x80) != 0 ? PositionEncoding::kUtf8 : PositionEncoding::kUtf16;
  PiecewiseInput input(QSK::Fuzzing::as_text(data + 1, size - 1), (data[0] & 0x3F) + 1u);
  MessageReader reader([&](char* buffer, std::size_t n) { return input.read(buffer, n); });
  for (;;) {
    std::string error;
    const std::optional<std::string> body = reader.next(error);
    if (!body) break;
    check_framing(*body);
    take(Json::parse(*body, nullptr, false), session);
  }
  return 0;
}
