#include "tools/dfwconfig/lsp/server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tools/dfwconfig/ascii_case.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/lsp/check_worker.h"
#include "tools/dfwconfig/lsp/dsc_help.h"
#include "tools/dfwconfig/lsp/framing.h"
#include "tools/dfwconfig/lsp/ncc_help.h"
#include "tools/dfwconfig/lsp/published_diagnostics.h"
#include "tools/dfwconfig/lsp/rpc_message.h"
#include "tools/dfwconfig/lsp/rsm_help.h"
#include "tools/dfwconfig/lsp/settings.h"
#include "tools/dfwconfig/lsp/text_document.h"
#include "tools/dfwconfig/lsp/xml_context.h"
#include "tools/dfwconfig/tool_identity.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

using Json = nlohmann::json;

bool before(const Position& a, const Position& b) {
  return a.line < b.line || (a.line == b.line && a.character < b.character);
}

bool overlaps(const Range& a, const Range& b) {
  return !before(a.end, b.start) && !before(b.end, a.start);
}

// An editor shows no more than this many diagnostics of a document usefully,
// and a file that repeats one mistake a million times would otherwise cost
// gigabytes (100 MB of duplicate services: 2.2 million warnings, 9.9 GB).
constexpr std::size_t kDefaultDiagnosticsKept = 1000;

// --max-diagnostics N keeps N (0: all), as for the documents of the tool.
std::size_t diagnosticsKept(const ToolOptions& options) {
  if (!options.maxDiagnostics) return kDefaultDiagnosticsKept;
  return *options.maxDiagnostics == 0 ? DiagnosticCollector::kKeepAll : *options.maxDiagnostics;
}

// Whether two paths name one file, as far as their texts tell.
bool samePath(const std::string& a, const std::string& b) {
  return QSK::Platform::fileNamesIgnoreCase() ? equalIgnoringAsciiCase(a, b) : a == b;
}

void log(const std::string& text) {
  QSK::Platform::writeStandardError("dfwconfig lsp: " + text + "\n");
}

// An open document.
struct OpenDocument {
  std::string path;                      // what the diagnostics name
  const Operation* operation = nullptr;  // null: left alone
  std::shared_ptr<const TextDocument> text;
  std::int64_t version = 0;
  std::uint64_t generation = 0;           // counts the changes
  std::uint64_t scheduledGeneration = 0;  // of the text read last or being read
  std::uint64_t finishedGeneration = 0;   // of the last read that ended, shown or not
  std::uint64_t checkedGeneration = 0;    // of the diagnostics published last
  std::int64_t checkedVersion = 0;
  std::vector<PublishedDiagnostic> diagnostics;
  // The records of that read, for hover (NCC and DSC); false: it could not
  // be run.
  bool recordsRead = false;
  std::vector<Framework::Remoting::NodeClassInfo> nodeClasses;
  std::vector<Framework::Remoting::SDAddrInfo> servers;
};

enum class DocumentKind { kRsm, kDsc, kSdc, kNcc, kOther };

// Shared with the reading thread, which may outlive the server: it waits
// in a read of standard input that only the client ends.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Json> inbox;
  bool inputEnded = false;
  std::set<std::string> pendingIds;    // requests in the inbox or in hand
  std::set<std::string> cancelledIds;  // of those, the ones cancelled
};
class Server {
 public:
  Server(ComponentSession& session, const ToolOptions& options,
         QSK::Platform::ProtocolStreams& streams)
      : options_(options),
        streams_(streams),
        worker_(session, options.disabledCodes, diagnosticsKept(options),
                [this](CheckResult&& result) { publish(std::move(result)); }) {}

  int run();

 private:
  // The reading thread: messages into the inbox, cancellations at once.
  static void readInput(const std::shared_ptr<Shared>& shared);
  void send(const Json& message);
  void respond(const Json& id, Json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }
  void respondError(const Json& id, int code, const std::string& message) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }
  void notify(const char* method, Json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // Handles one message; false when the session ends.
  bool handle(const Json& message);
  Json handleRequest(const std::string& method, const Json& id, const Json& params);
  void handleNotification(const std::string& method, const Json& params);

  Json initialize(const Json& params);
  void applySettings(const Json& json);
  void didOpen(const Json& params);
  void didChange(const Json& params);
  void didSave(const Json& params);
  void didClose(const Json& params);
  Json codeAction(const Json& id, const Json& params);
  Json hover(const Json& id, const Json& params);
  Json completion(const Json& params);
  // Waits (under `lock`) until the read of the text of the document at
  // `uri` as it stands has ended, or the request `id` is cancelled; the
  // document, or null when it has been closed meanwhile.
  const OpenDocument* waitForRead(std::unique_lock<std::mutex>& lock, const std::string& uri,
                                  const Json& id);

  // Schedules the check of `document` (under the lock) after `delay`; an
  // NCC document's change also re-checks the RSM documents it decides.
  void scheduleCheck(const std::string& uri, OpenDocument& document,
                     std::chrono::milliseconds delay);
  // The workspace's NCC file for the RSM document at `path`: the one the
  // settings name, else NCC.xml beside it; open or on disk, else none.
  std::optional<NodeClassSource> nodeClassSourceFor(const std::string& path) const;
  std::string nccPathFor(const std::string& path) const;
  // Re-checks the open RSM documents whose NCC file is at `nccPath`.
  void recheckDecidedBy(const std::string& nccPath, std::chrono::milliseconds delay);
  // Whether `document` is read when it changes, or only on open and save.
  bool checkedOnChange(const OpenDocument& document) const;
  void publish(CheckResult&& result);
  // The document of params.textDocument.uri, which must be open.
  OpenDocument& openDocument(const Json& params, std::string& uri);
  bool cancelled(const Json& id);

  const ToolOptions& options_;
  QSK::Platform::ProtocolStreams& streams_;
  ServerSettings settings_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool versionedEdits_ = false;
  bool relatedInformation_ = false;  // the client shows a diagnostic's other places
  bool initialized_ = false;
  bool shutDown_ = false;

  std::mutex outputMutex_;
  std::atomic<bool> outputBroken_ = false;

  const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  // Guards the documents too, and tells of their checks.
  std::mutex& mutex_ = shared_->mutex;
  std::condition_variable& changed_ = shared_->changed;
  std::map<std::string, OpenDocument> documents_;
  std::uint64_t nextGeneration_ = 1;

  CheckWorker worker_;  // after the state its results change
};

void Server::send(const Json& message) {
  const std::string text = framed(message.dump(-1, ' ', false, Json::error_handler_t::replace));
  const std::lock_guard lock(outputMutex_);
  if (outputBroken_) return;
  std::string error;
  if (!streams_.write(text, error)) {
    log("cannot write to standard output: " + error);
    // The caller may hold the lock of the state: the main loop learns of
    // the end when it next looks.
    outputBroken_ = true;
    changed_.notify_all();
  }
}

void Server::readInput(const std::shared_ptr<Shared>& shared) {
  MessageReader reader([](char* buffer, std::size_t size) {
    std::string error;
    const std::size_t got = QSK::Platform::ProtocolStreams::read(buffer, size, error);
    if (got == 0 && !error.empty()) log("cannot read standard input: " + error);
    return got;
  });
  for (;;) {
    std::string error;
    std::optional<std::string> body = reader.next(error);
    if (!body) {
      if (!error.empty()) log("ending: " + error);
      break;
    }
    // What is not JSON stays in line as a discarded value, answered in turn.
    Json message = Json::parse(*body, nullptr, false);
    const Json& method = member(message, "method");
    const std::lock_guard lock(shared->mutex);
    if (method == "$/cancelRequest") {
      const std::string id = requestKey(member(member(message, "params"), "id"));
      if (shared->pendingIds.count(id) > 0) shared->cancelledIds.insert(id);
    } else {
      if (method.is_string()) {
        if (const std::string id = requestKey(member(message, "id")); !id.empty()) {
          shared->pendingIds.insert(id);
        }
      }
      shared->inbox.push_back(std::move(message));
    }
    shared->changed.notify_all();
  }
  const std::lock_guard lock(shared->mutex);
  shared->inputEnded = true;
  shared->changed.notify_all();
}

bool Server::cancelled(const Json& id) {
  const std::lock_guard lock(mutex_);
  return shared_->cancelledIds.count(requestKey(id)) > 0;
}

int Server::run() {
  std::thread(readInput, shared_).detach();
  int status = kExitReadFailed;
  for (;;) {
    Json message;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(
          lock, [&] { return !shared_->inbox.empty() || shared_->inputEnded || outputBroken_; });
      if (shared_->inbox.empty() || outputBroken_) {
        status = shutDown_ ? kExitSuccess : kExitReadFailed;
        break;
      }
      message = std::move(shared_->inbox.front());
      shared_->inbox.pop_front();
    }
    if (!handle(message)) {
      status = shutDown_ ? kExitSuccess : kExitReadFailed;
      break;
    }
  }
  return status;
}

bool Server::handle(const Json& message) {
  const IncomingMessage incoming = classifyMessage(message);
  if (incoming.kind == IncomingMessage::Kind::kInvalid) {
    respondError(incoming.id, incoming.error.code, incoming.error.message);
    return true;
  }
  if (incoming.kind == IncomingMessage::Kind::kIgnored) return true;
  const std::string& method = incoming.method;
  const Json& params = *incoming.params;
  const Json& id = incoming.id;
  if (incoming.kind == IncomingMessage::Kind::kNotification) {
    if (method == "exit") return false;
    try {
      handleNotification(method, params);
    } catch (const RpcError& error) {
      log(method + ": " + error.message);
    }
    return true;
  }
  try {
    Json result = handleRequest(method, id, params);
    if (cancelled(id)) {
      respondError(id, kRequestCancelled, "cancelled");
    } else {
      respond(id, std::move(result));
    }
  } catch (const RpcError& error) {
    respondError(id, error.code,
                 error.code == kInvalidParams ? method + ": " + error.message : error.message);
  }
  const std::lock_guard lock(mutex_);
  shared_->pendingIds.erase(requestKey(id));
  shared_->cancelledIds.erase(requestKey(id));
  return true;
}

Json Server::handleRequest(const std::string& method, const Json& id, const Json& params) {
  if (method == "initialize") {
    if (initialized_) throw RpcError{kInvalidRequest, "initialize came twice"};
    return initialize(params);
  }
  if (!initialized_)
    throw RpcError{kServerNotInitialized, "the server is not initialized: " + method};
  if (shutDown_) throw RpcError{kInvalidRequest, "the server is shut down: " + method};
  if (method == "shutdown") {
    // The checks in hand end first, so that nothing is published after.
    worker_.drain();
    shutDown_ = true;
    return nullptr;
  }
  if (method == "textDocument/codeAction") return codeAction(id, params);
  if (method == "textDocument/hover") return hover(id, params);
  if (method == "textDocument/completion") return completion(params);
  throw RpcError{kMethodNotFound, "no such method: " + method};
}

void Server::handleNotification(const std::string& method, const Json& params) {
  if (!initialized_ || shutDown_) return;
  if (method == "textDocument/didOpen") {
    didOpen(params);
  } else if (method == "textDocument/didChange") {
    didChange(params);
  } else if (method == "textDocument/didSave") {
    didSave(params);
  } else if (method == "textDocument/didClose") {
    didClose(params);
  } else if (method == "workspace/didChangeConfiguration") {
    applySettings(member(params, "settings"));
  }
  // Others ("initialized", "$/setTrace", ...) need nothing of the server.
}

Json Server::initialize(const Json& params) {
  const Json& capabilities = member(params, "capabilities");
  const Json& encodings = member(member(capabilities, "general"), "positionEncodings");
  if (encodings.is_array()) {
    for (const Json& encoding : encodings) {
      if (encoding == "utf-8") encoding_ = PositionEncoding::kUtf8;
    }
  }
  versionedEdits_ =
      member(member(member(capabilities, "workspace"), "workspaceEdit"), "documentChanges") == true;
  relatedInformation_ = member(member(member(capabilities, "textDocument"), "publishDiagnostics"),
                               "relatedInformation") == true;
  initialized_ = true;
  applySettings(member(params, "initializationOptions"));
  return {{"capabilities",
           {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync",
             {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"<"}}}}}},
          {"serverInfo", {{"name", kToolName}, {"version", DFWCONFIG_VERSION}}}};
}

void Server::applySettings(const Json& json) {
  ServerSettings settings = settings_;
  std::string error;
  if (!readSettings(json, settings, error)) {
    log("settings not taken: " + error);
    notify("window/showMessage",
           {{"type", 1}, {"message", "dfwconfig: settings not taken: " + error}});
    return;
  }
  std::vector<std::pair<std::string, std::string>> environment = options_.settings;
  environment.insert(environment.end(), settings.environment.begin(), settings.environment.end());
  std::vector<std::string> resources = options_.resources;
  resources.insert(resources.end(), settings.resources.begin(), settings.resources.end());
  worker_.setEnvironment(std::move(environment), std::move(resources));
  const std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
  // Every open document is read again: its kind, or what it reads, may be
  // another now.
  for (auto& [uri, document] : documents_) {
    const Operation* operation = operationForDocument(document.path, settings_);
    if (operation == nullptr && document.operation != nullptr) {
      worker_.forget(uri);
      notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
    }
    document.operation = operation;
    if (operation != nullptr) scheduleCheck(uri, document, std::chrono::milliseconds(0));
  }
}

DocumentKind kindOf(const OpenDocument& document) {
  if (document.operation == nullptr) return DocumentKind::kOther;
  const std::string_view command = document.operation->command;
  if (command == "rsm") return DocumentKind::kRsm;
  if (command == "dsc") return DocumentKind::kDsc;
  if (command == "sdc") return DocumentKind::kSdc;
  return DocumentKind::kNcc;
}

bool Server::checkedOnChange(const OpenDocument& document) const {
  return document.operation != nullptr && std::string_view(document.operation->command) != "dsc";
}

void Server::scheduleCheck(const std::string& uri, OpenDocument& document,
                           std::chrono::milliseconds delay) {
  if (document.operation == nullptr) return;
  const std::string_view command = document.operation->command;
  if (command == "dsc" && !settings_.resolveHostNames) return;
  CheckJob job{uri,           document.path,    document.operation,
               document.text, document.version, document.generation,
               std::nullopt};
  if (command == "rsm") job.nodeClasses = nodeClassSourceFor(document.path);
  worker_.schedule(std::move(job), delay);
  document.scheduledGeneration = document.generation;
  if (command == "ncc") recheckDecidedBy(document.path, delay);
}

void Server::recheckDecidedBy(const std::string& nccPath, std::chrono::milliseconds delay) {
  for (auto& [uri, document] : documents_) {
    if (document.operation != nullptr && std::string_view(document.operation->command) == "rsm" &&
        samePath(nccPathFor(document.path), nccPath)) {
      scheduleCheck(uri, document, delay);
    }
  }
}

std::string Server::nccPathFor(const std::string& path) const {
  if (!settings_.nccFile.empty()) return settings_.nccFile;
  const std::size_t slash = path.find_last_of(QSK::Platform::fileNamesIgnoreCase() ? "/\\" : "/");
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1) + "NCC.xml";
}

std::optional<NodeClassSource> Server::nodeClassSourceFor(const std::string& path) const {
  const std::string ncc = nccPathFor(path);
  if (ncc.empty()) return std::nullopt;
  for (const auto& [uri, document] : documents_) {
    if (samePath(document.path, ncc)) return NodeClassSource{ncc, document.text};
  }
  if (QSK::Platform::fileStatus(ncc).kind != QSK::Platform::FileKind::kRegular) return std::nullopt;
  return NodeClassSource{ncc, nullptr};
}

OpenDocument& Server::openDocument(const Json& params, std::string& uri) {
  uri = stringMember(member(params, "textDocument"), "uri");
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw badParams("the document is not open: " + uri);
  return found->second;
}

void Server::didOpen(const Json& params) {
  const Json& item = member(params, "textDocument");
  const std::string uri = stringMember(item, "uri");
  OpenDocument document;
  document.path = pathOfUri(uri);
  if (document.path.empty()) document.path = uri;
  document.text = std::make_shared<const TextDocument>(stringMember(item, "text"));
  document.version = integerMember(item, "version");
  const std::lock_guard lock(mutex_);
  document.operation = operationForDocument(document.path, settings_);
  document.generation = nextGeneration_++;
  auto& stored = documents_.insert_or_assign(uri, std::move(document)).first->second;
  scheduleCheck(uri, stored, std::chrono::milliseconds(0));
}

void Server::didChange(const Json& params) {
  const std::lock_guard lock(mutex_);
  std::string uri;
  OpenDocument& document = openDocument(params, uri);
  TextDocument text = *document.text;
  applyContentChanges(text, member(params, "contentChanges"), encoding_);
  document.text = std::make_shared<const TextDocument>(std::move(text));
  document.version = integerMember(member(params, "textDocument"), "version");
  document.generation = nextGeneration_++;
  if (checkedOnChange(document)) scheduleCheck(uri, document, settings_.debounce);
}

void Server::didSave(const Json& params) {
  const std::lock_guard lock(mutex_);
  std::string uri;
  OpenDocument& document = openDocument(params, uri);
  scheduleCheck(uri, document, std::chrono::milliseconds(0));
}

void Server::didClose(const Json& params) {
  {
    const std::lock_guard lock(mutex_);
    std::string uri;
    const OpenDocument closed = std::move(openDocument(params, uri));
    documents_.erase(uri);
    worker_.forget(uri);
    // RSM documents that this NCC buffer decided go back to the file.
    if (closed.operation != nullptr && std::string_view(closed.operation->command) == "ncc") {
      recheckDecidedBy(closed.path, std::chrono::milliseconds(0));
    }
  }
  notify("textDocument/publishDiagnostics",
         {{"uri", stringMember(member(params, "textDocument"), "uri")},
          {"diagnostics", Json::array()}});
}

void Server::publish(CheckResult&& result) {
  std::vector<PublishedDiagnostic> published = publishedDiagnostics(
      result.diagnostics, *result.job.document, encoding_,
      relatedInformation_ ? std::optional<std::string>(result.job.uri) : std::nullopt);
  Json diagnostics = Json::array();
  for (const PublishedDiagnostic& shown : published) diagnostics.push_back(shown.diagnostic);
  {
    const std::lock_guard lock(mutex_);
    const auto found = documents_.find(result.job.uri);
    if (found == documents_.end()) return;
    OpenDocument& document = found->second;
    document.finishedGeneration = std::max(document.finishedGeneration, result.job.generation);
    changed_.notify_all();
    // A newer text makes this read's findings stale: they are not shown.
    if (document.generation != result.job.generation) return;
    document.checkedGeneration = result.job.generation;
    document.checkedVersion = result.job.version;
    document.diagnostics = std::move(published);
    document.recordsRead = result.ran;
    document.nodeClasses = std::move(result.nodeClasses);
    document.servers = std::move(result.servers);
    // Sent under the lock, so that a later read's diagnostics cannot
    // overtake these.
    notify("textDocument/publishDiagnostics", {{"uri", result.job.uri},
                                               {"version", result.job.version},
                                               {"diagnostics", std::move(diagnostics)}});
  }
  changed_.notify_all();
}

const OpenDocument* Server::waitForRead(std::unique_lock<std::mutex>& lock, const std::string& uri,
                                        const Json& id) {
  changed_.wait(lock, [&] {
    const auto found = documents_.find(uri);
    return found == documents_.end() || found->second.operation == nullptr ||
           found->second.finishedGeneration >= found->second.scheduledGeneration ||
           shared_->cancelledIds.count(id.dump()) > 0 || outputBroken_;
  });
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

Json Server::codeAction(const Json& id, const Json& params) {
  std::unique_lock lock(mutex_);
  std::string uri;
  openDocument(params, uri);
  const Range range = rangeMember(params, "range");
  // The quick fixes are those of the document's text as it stands: a check
  // under way is waited for (or its cancellation).
  const OpenDocument* read = waitForRead(lock, uri, id);
  Json actions = Json::array();
  if (read == nullptr) return actions;
  const OpenDocument& document = *read;
  for (const PublishedDiagnostic& shown : document.diagnostics) {
    if (!shown.fix || !overlaps(shown.range, range)) continue;
    Json edits = Json::array();
    for (const TextEdit& edit : shown.fix->edits) {
      edits.push_back({{"range", toJson(edit.range)}, {"newText", edit.newText}});
    }
    Json workspaceEdit;
    if (versionedEdits_) {
      workspaceEdit["documentChanges"] =
          Json::array({{{"textDocument", {{"uri", uri}, {"version", document.checkedVersion}}},
                        {"edits", edits}}});
    } else {
      workspaceEdit["changes"] = {{uri, edits}};
    }
    actions.push_back({{"title", shown.fix->title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", Json::array({shown.diagnostic})},
                       {"edit", std::move(workspaceEdit)}});
  }
  return actions;
}

Json Server::hover(const Json& id, const Json& params) {
  std::unique_lock lock(mutex_);
  std::string uri;
  const OpenDocument* document = &openDocument(params, uri);
  const Position position = positionMember(params, "position");
  // What the reader made of the text is that of its read: one under way
  // is waited for.
  if (kindOf(*document) != DocumentKind::kRsm) document = waitForRead(lock, uri, id);
  if (document == nullptr) return nullptr;
  const DocumentKind kind = kindOf(*document);
  const std::shared_ptr<const TextDocument> text = document->text;
  // The records of a read of the text as it stands; the text is looked at
  // without the lock, which the reads' results need.
  std::optional<std::vector<Framework::Remoting::NodeClassInfo>> nodeClasses;
  std::optional<std::vector<Framework::Remoting::SDAddrInfo>> servers;
  if (document->checkedGeneration == document->generation && document->recordsRead) {
    if (kind == DocumentKind::kNcc) nodeClasses = document->nodeClasses;
    if (kind == DocumentKind::kDsc) servers = document->servers;
  }
  const bool resolving = settings_.resolveHostNames;
  lock.unlock();

  const std::size_t offset = text->offsetOf(position, encoding_);
  const XmlPlace place = xmlPlaceAt(text->text(), offset);
  if (!place.inDocumentElement || !place.name) return nullptr;
  std::string value;
  switch (kind) {
    case DocumentKind::kRsm:
      value = rsmHover(place);
      break;
    case DocumentKind::kNcc:
      value = nccHover(place, nodeClasses ? &*nodeClasses : nullptr);
      break;
    case DocumentKind::kDsc: {
      const char* unread =
          resolving ? "Not read since the last change: DSC files are read, and their host names "
                      "resolved, on open and save only."
                    : "Not read: host names are not resolved (resolveHostNames is false), and DSC "
                      "files are not read without.";
      std::optional<std::string> server =
          dscHover(text->text(), offset, servers ? &*servers : nullptr, unread);
      if (!server) return nullptr;
      value = std::move(*server);
      break;
    }
    case DocumentKind::kSdc:
    case DocumentKind::kOther:
      return nullptr;
  }
  const auto at = [&](std::size_t byte) { return text->positionOf(byte, encoding_); };
  return {{"contents", {{"kind", "markdown"}, {"value", std::move(value)}}},
          {"range", toJson(Range{at(place.nameStart), at(place.nameEnd)})}};
}

Json Server::completion(const Json& params) {
  std::shared_ptr<const TextDocument> text;
  DocumentKind kind = DocumentKind::kOther;
  {
    const std::lock_guard lock(mutex_);
    std::string uri;
    const OpenDocument& document = openDocument(params, uri);
    text = document.text;
    kind = kindOf(document);
  }
  const XmlPlace place =
      xmlPlaceAt(text->text(), text->offsetOf(positionMember(params, "position"), encoding_));
  Json items = Json::array();
  if (!place.inDocumentElement || !place.typedPrefix) return items;
  std::vector<std::string> names;
  switch (kind) {
    case DocumentKind::kRsm:
      names = rsmNamesAt(place);
      break;
    case DocumentKind::kNcc:
      names = nccNamesAt(place);
      break;
    // The DSC and SDC readers take every name as it comes: an entry's name
    // only groups its values, a variable is named by it.
    case DocumentKind::kDsc:
    case DocumentKind::kSdc:
    case DocumentKind::kOther:
      break;
  }
  constexpr int kPropertyKind = 10;
  for (const std::string& name : names) items.push_back({{"label", name}, {"kind", kPropertyKind}});
  return items;
}

}  // namespace

int runLanguageServer(ComponentSession& session, const ToolOptions& options) {
  QSK::Platform::ProtocolStreams streams;
  int status = kExitReadFailed;
  {
    Server server(session, options, streams);
    status = server.run();
  }
  return status;
}

}  // namespace QSK::Tools::DfwConfig::Lsp
