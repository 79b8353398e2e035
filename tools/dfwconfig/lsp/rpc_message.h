// The client's messages as the server takes them apart: what JSON-RPC 2.0
// makes of a message, the members of its params, and a document's changes.
// Nothing here needs the component, so all of it can be fed any input.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/dfwconfig/lsp/published_diagnostics.h"
#include "tools/dfwconfig/lsp/text_document.h"

namespace QSK::Tools::DfwConfig::Lsp {

// JSON-RPC's and the protocol's error codes.
enum ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
  kRequestCancelled = -32800,
};

// Why a request is answered with an error (thrown by the readers below).
struct RpcError {
  int code;
  std::string message;
};

RpcError badParams(std::string message);

// One message of the client.
struct IncomingMessage {
  enum class Kind {
    kRequest,       // answered: `id`, `method`, `params`
    kNotification,  // `method`, `params`
    kIgnored,       // a response to the server (which asks nothing), or a
                    // message without method nor id: nothing to answer
    kInvalid,       // answered with `error`, at `id` (null when it has none)
  };
  Kind kind = Kind::kInvalid;
  nlohmann::json id;  // a string or an integer; null when none
  std::string method;
  const nlohmann::json* params = nullptr;  // into the message; null JSON when absent
  RpcError error{0, {}};
};

// What `message` is (a discarded value: not JSON). The result points into
// `message`, which must outlive it.
IncomingMessage classifyMessage(const nlohmann::json& message);

// The text that tracks request `id` (pending, cancelled): its JSON; empty
// for what no request has as its id (neither a string nor an integer), which
// is never taken apart, however deeply it nests.
std::string requestKey(const nlohmann::json& id);

// The member `key` of `object`; null JSON when `object` is no object or
// has none.
const nlohmann::json& member(const nlohmann::json& object, const char* key);
// Member `key` as a string, integer, unsigned 32-bit integer, position or
// range; throws badParams when it is none.
std::string stringMember(const nlohmann::json& object, const char* key);
std::int64_t integerMember(const nlohmann::json& object, const char* key);
std::uint32_t unsignedMember(const nlohmann::json& object, const char* key);
Position positionMember(const nlohmann::json& object, const char* key);
Range rangeMember(const nlohmann::json& object, const char* key);

// Applies didChange's `changes` (an array of whole texts or ranged edits,
// in the client's `encoding`) to `text` in order. Throws badParams on a
// change it cannot read, leaving `text` with the changes before it.
void applyContentChanges(TextDocument& text, const nlohmann::json& changes,
                         PositionEncoding encoding);

}  // namespace QSK::Tools::DfwConfig::Lsp
