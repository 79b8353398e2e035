/*
 * Sorts the client's JSON messages into requests, notifications, ignorable ones and errors, and
 * reads typed values out of their params. Lookups go through `member`, which gives null JSON for
 * whatever is absent, so nested readers need no checks of their own and fail with `badParams` at
 * the first value of the wrong type. Classification reports errors in its result, while the
 * readers throw. Document changes are read with the same functions and applied one after another.
 */
#include "tools/dfwconfig/lsp/rpc_message.h"

#include <utility>

namespace QSK::Tools::DfwConfig::Lsp {

using Json = nlohmann::json;

RpcError badParams(std::string message) { return {kInvalidParams, std::move(message)}; }

IncomingMessage classifyMessage(const Json& message) {
  IncomingMessage incoming;
  if (message.is_discarded()) {
    incoming.error = {kParseError, "the message is not JSON"};
    return incoming;
  }
  const Json& id = member(message, "id");
  const bool isRequest = message.is_object() && message.contains("id");
  const bool usableId = id.is_string() || id.is_number_integer();
  // The id is stored before the checks below, so that the error for a request such as {"id":7}
  // without "jsonrpc" can still be answered at id 7. The early returns with an error leave `kind`
  // at its initial kInvalid.
  if (isRequest && usableId) incoming.id = id;
  if (!message.is_object() || member(message, "jsonrpc") != "2.0" || (isRequest && !usableId)) {
    incoming.error = {kInvalidRequest, "not a JSON-RPC 2.0 request or notification"};
    return incoming;
  }
  const Json& method = member(message, "method");
  if (!method.is_string()) {
    // An id with "result" or "error" marks a response, and without an id there is nobody to
    // answer; an id alone is a faulty request.
    if (!isRequest || message.contains("result") || message.contains("error")) {
      incoming.kind = IncomingMessage::Kind::kIgnored;
    } else {
      incoming.error = {kInvalidRequest, "a request without a method"};
    }
    return incoming;
  }
  incoming.kind =
      isRequest ? IncomingMessage::Kind::kRequest : IncomingMessage::Kind::kNotification;
  incoming.method = method.get<std::string>();
  incoming.params = &member(message, "params");
  return incoming;
}

// The JSON form keeps the quotes of a string, so the ids 1 and "1" have different keys.
std::string requestKey(const Json& id) {
  return id.is_string() || id.is_number_integer() ? id.dump() : std::string();
}

const Json& member(const Json& object, const char* key) {
  // Static, because the function returns a reference that must outlive the call.
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::string stringMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  if (!value.is_string()) throw badParams(std::string(key) + " is not a string");
  return value.get<std::string>();
}

std::int64_t integerMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  if (!value.is_number_integer()) throw badParams(std::string(key) + " is not an integer");
  return value.get<std::int64_t>();
}

std::uint32_t unsignedMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  // This refuses -1 and 1.0. The comparison is made in 64 bits, before the value is narrowed, as
  // 4294967296 would otherwise turn into 0.
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > UINT32_MAX) {
    throw badParams(std::string(key) + " is not an unsigned integer");
  }
  return value.get<std::uint32_t>();
}

Position positionMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  // If `key` is absent, `value` is null and the error names "line", not `key`.
  return {unsignedMember(value, "line"), unsignedMember(value, "character")};
}

Range rangeMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  return {positionMember(value, "start"), positionMember(value, "end")};
}

void applyContentChanges(TextDocument& text, const Json& changes, PositionEncoding encoding) {
  if (!changes.is_array()) throw badParams("contentChanges is not an array");
  for (const Json& change : changes) {
    if (member(change, "range").is_null()) {
      text.setText(stringMember(change, "text"));
    } else {
      // The range refers to the text as the changes before it left it, so the order matters. Range
      // and new text are both read before `replace` runs, so an unreadable change alters nothing.
      const Range range = rangeMember(change, "range");
      text.replace(range.start, range.end, stringMember(change, "text"), encoding);
    }
  }
}

}  // namespace QSK::Tools::DfwConfig::Lsp
