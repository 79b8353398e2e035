/*
 * Turns read outcomes and key/value lists into JSON text. Each public function owns a string, puts
 * a JsonWriter over it and lets the helpers append to it, so the order of the calls is the order
 * of the members in the document. writeOutcome nests the other helpers under its keys. A helper
 * that writes an object closes what it opens, and relies on its caller to have written the key or
 * opened the array it goes into.
 */
#include "tools/dfwconfig/json_output.h"

#include <type_traits>

#include "tools/dfwconfig/json_writer.h"
#include "tools/dfwconfig/record_fields.h"
#include "tools/dfwconfig/tool_identity.h"

namespace QSK::Tools::DfwConfig {
namespace {

void writeResult(JsonWriter& json, const QSKResult_22_9& result) {
  json.beginObject();
  json.member("status", result.status());
  json.key("params");
  json.beginArray();
  for (int i = 0; i < result.paramCount(); ++i) json.text(result.param(i));
  json.endArray();
  json.member("text", result.toString(0, 1));
  json.endObject();
}

// The default label takes each kind without a case of its own. kUnstated does not get here from
// writeOutcome, which leaves the whole source out for it.
const char* sourceKind(FileSource::Kind kind) {
  switch (kind) {
    case FileSource::Kind::kDirectory:
      return "directory";
    case FileSource::Kind::kMissing:
      return "missing";
    case FileSource::Kind::kEnvironment:
      return "environment";
    case FileSource::Kind::kDefault:
      return "default";
    default:
      return "none";
  }
}

void writeSource(JsonWriter& json, const FileSource& source) {
  json.beginObject();
  json.member("kind", sourceKind(source.kind));
  json.member("key", source.key);
  // For other kinds these two members are absent, not null; for this kind an empty resource is
  // written as null.
  if (source.kind == FileSource::Kind::kDefault) {
    json.member("name", source.name);
    json.key("resourceDirectory");
    json.textOrNull(source.resource);
  }
  json.endObject();
}

// The fields of a group (an RSMService's "attributes") form an object of
// their own; visitFields gives them one after the other.
template <typename Record>
void writeRecord(JsonWriter& json, const Record& record) {
  json.beginObject();
  const char* openGroup = nullptr;
  visitFields(record, [&](const char* group, const char* name, const auto& value) {
    // Groups are compared by pointer, not by text, so the fields of one group must come with the
    // same pointer and next to each other. A null group means a field of the record itself: for
    // null, "attributes", "attributes", null the inner object opens at the second field and closes
    // at the fourth.
    if (group != openGroup) {
      if (openGroup != nullptr) json.endObject();
      if (group != nullptr) {
        json.key(group);
        json.beginObject();
      }
      openGroup = group;
    }
    json.key(name);
    using Value = std::decay_t<decltype(value)>;
    // The branch is chosen at compile time for each field's type. What is neither bool nor int32_t
    // must convert to a string view, so a field of another integer type would not compile here.
    if constexpr (std::is_same_v<Value, bool>) {
      json.flag(value);
    } else if constexpr (std::is_same_v<Value, std::int32_t>) {
      json.number(value);
    } else {
      json.text(value);
    }
  });
  // Closes the group when the record's last field belonged to one, as no later field does it.
  if (openGroup != nullptr) json.endObject();
  json.endObject();
}

// A line or column of 0 is unknown.
void numberOrNull(JsonWriter& json, std::int32_t number) {
  if (number > 0) {
    json.number(number);
  } else {
    json.null();
  }
}

void writeDiagnostic(JsonWriter& json, const Diagnostic& diagnostic) {
  json.beginObject();
  json.member("severity", severityName(diagnostic.severity));
  json.member("code", diagnostic.code);
  json.member("message", diagnostic.message);
  json.member("file", diagnostic.file);
  json.key("line");
  numberOrNull(json, diagnostic.line);
  json.key("column");
  numberOrNull(json, diagnostic.column);
  json.key("entry");
  json.textOrNull(diagnostic.entry);
  // The member is present only when there are replacements. The line and column of an edit are
  // written as they stand, without the null that a diagnostic's own get for 0.
  if (!diagnostic.replacements.empty()) {
    json.key("replacements");
    json.beginArray();
    for (const Framework::Remoting::ConfigReplacement& edit : diagnostic.replacements) {
      json.beginObject();
      json.member("file", edit.file);
      json.member("line", edit.line);
      json.member("column", edit.column);
      json.member("text", edit.text);
      json.member("replacement", edit.replacement);
      json.endObject();
    }
    json.endArray();
  }
  json.endObject();
}

void writeOutcome(JsonWriter& json, const ReadOutcome& outcome) {
  json.beginObject();
  json.member("operation", outcome.operation->name);
  json.member("file", outcome.file);
  if (outcome.source.kind != FileSource::Kind::kUnstated) {
    json.key("source");
    writeSource(json, outcome.source);
  }
  json.key("result");
  // A read that did not run has a null result, but its records, diagnostics and summary are still
  // written, so readers find those keys either way.
  if (outcome.ran) {
    writeResult(json, outcome.result);
  } else {
    json.null();
  }
  json.key("records");
  json.beginArray();
  forEachRecord(outcome.records, [&](const auto& record) { writeRecord(json, record); });
  json.endArray();
  json.key("diagnostics");
  json.beginArray();
  for (const Diagnostic& diagnostic : outcome.diagnostics) writeDiagnostic(json, diagnostic);
  json.endArray();
  json.key("summary");
  json.beginObject();
  json.member("errors", static_cast<std::int64_t>(outcome.found.errors));
  json.member("warnings", static_cast<std::int64_t>(outcome.found.warnings));
  // With 2 errors and 6 warnings found and 3 diagnostics kept, 5 are omitted. The subtraction is
  // unsigned, so the kept list must not be longer than the counts.
  json.member("omitted", static_cast<std::int64_t>(outcome.found.errors + outcome.found.warnings -
                                                   outcome.diagnostics.size()));
  json.endObject();
  json.key("tool");
  json.beginObject();
  json.member("name", kToolName);
  json.member("version", kToolVersion);
  json.endObject();
  json.endObject();
}

}  // namespace

std::string outcomeJsonText(const ReadOutcome& outcome) {
  std::string text;
  JsonWriter json(text);
  writeOutcome(json, outcome);
  text += '\n';
  return text;
}

// Without outcomes the text is "[]" and a line end.
std::string outcomesJsonText(const std::vector<ReadOutcome>& outcomes) {
  std::string text;
  JsonWriter json(text);
  json.beginArray();
  for (const ReadOutcome& outcome : outcomes) writeOutcome(json, outcome);
  json.endArray();
  text += '\n';
  return text;
}

// Keys are not compared with each other: a key given twice is written twice.
std::string infoJsonText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  JsonWriter json(text);
  json.beginObject();
  for (const auto& [key, value] : entries) {
    json.member(key, value);
  }
  json.endObject();
  text += '\n';
  return text;
}

}  // namespace QSK::Tools::DfwConfig
