/*
 * Turns the outcomes of the reads into one SARIF 2.1.0 log with a single run. The log first
 * describes the tool and its rules, then the base of relative URIs, then one result per
 * diagnostic. Results refer back to the rules by position, so both sides depend on the order of
 * rules(). File names pass through artifactUri, which makes them relative to the working directory
 * where it can; an empty working directory means that no base is written.
 */
#include "tools/dfwconfig/sarif_output.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/platform.h"
#include "tools/dfwconfig/json_writer.h"
#include "tools/dfwconfig/rules.h"
#include "tools/dfwconfig/tool_identity.h"

namespace QSK::Tools::DfwConfig {
namespace {

// Backslashes separate names where the system says so: in "C:\conf", not in
// a POSIX name, where they are characters like any other.
bool backslashSeparates() { return QSK::Platform::pathListSeparator() == ';'; }

// Changes nothing on a system where a backslash is an ordinary character of a name.
std::string withForwardSlashes(std::string_view path) {
  std::string result(path);
  if (backslashSeparates()) {
    for (char& c : result) {
      if (c == '\\') c = '/';
    }
  }
  return result;
}

// Percent-encodes every byte but the unreserved characters, "/" and, when
// `keepColon`, ":" (of a drive in a file URI).
std::string percentEncoded(std::string_view path, bool keepColon) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    // Made unsigned first: a char may be signed, and a byte above 0x7F would then give a negative
    // index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || c == '/' || (keepColon && c == ':');
    if (unreserved) {
      out.push_back(c);
    } else {
      // High half first, then low: a space (0x20) becomes "%20", and the two UTF-8 bytes of "é"
      // become "%C3%A9". A "%" in a name is encoded as well, so names that look encoded keep their
      // meaning.
      out += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return out;
}

void textMessage(JsonWriter& json, std::string_view key, std::string_view text) {
  json.key(key);
  json.beginObject();
  json.member("text", text);
  json.endObject();
}

const char* levelOf(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

void writeRule(JsonWriter& json, const Rule& rule) {
  json.beginObject();
  json.member("id", rule.code);
  textMessage(json, "shortDescription", rule.summary);
  json.key("help");
  json.beginObject();
  json.member("text", rule.help);
  json.member("markdown", rule.helpMarkdown);
  json.endObject();
  json.key("defaultConfiguration");
  json.beginObject();
  json.member("level", levelOf(rule.severity));
  json.endObject();
  json.endObject();
}

// The base of the relative URIs: the working directory.
constexpr std::string_view kWorkingDirectoryBase = "WORKINGDIR";

// {"uri"} of `file`, and when that is relative the base it is relative to.
void writeArtifactLocation(JsonWriter& json, std::string_view file,
                           const std::string& workingDirectory) {
  const std::string uri = artifactUri(file, workingDirectory);
  json.key("artifactLocation");
  json.beginObject();
  json.member("uri", uri);
  // The prefix tells absolute from relative: a relative file really named "file:x" comes out as
  // "file%3Ax" and cannot be mistaken for an absolute URI.
  if (!uri.starts_with("file:") && !workingDirectory.empty()) {
    json.member("uriBaseId", kWorkingDirectoryBase);
  }
  json.endObject();
}

// {"physicalLocation"} of `file`, with the region of `line` and `column`
// where they are known.
void writePhysicalLocation(JsonWriter& json, std::string_view file, std::int32_t line,
                           std::int32_t column, const std::string& workingDirectory) {
  json.key("physicalLocation");
  json.beginObject();
  writeArtifactLocation(json, file, workingDirectory);
  // Lines and columns count from 1, and 0 or less means unknown. A column without a line is
  // dropped, as it would place nothing.
  if (line > 0) {
    json.key("region");
    json.beginObject();
    json.member("startLine", line);
    if (column > 0) {
      json.member("startColumn", column);
    }
    json.endObject();
  }
  json.endObject();
}

void writeLocation(JsonWriter& json, const Diagnostic& diagnostic,
                   const std::string& workingDirectory) {
  json.beginObject();
  writePhysicalLocation(json, diagnostic.file, diagnostic.line, diagnostic.column,
                        workingDirectory);
  // The entry names the place within the file's structure, beside the physical position.
  if (!diagnostic.entry.empty()) {
    json.key("logicalLocations");
    json.beginArray();
    json.beginObject();
    json.member("fullyQualifiedName", diagnostic.entry);
    json.endObject();
    json.endArray();
  }
  json.endObject();
}

// The position just behind `text` when it starts at `line` and `column`:
// columns count characters; a line feed, a carriage return and the pair end
// a line.
std::pair<std::int32_t, std::int32_t> endOf(std::string_view text, std::int32_t line,
                                            std::int32_t column) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

// The suggested correction as one fix: per file its replacements, in order.
void writeFix(JsonWriter& json, const Diagnostic& diagnostic, const std::string& workingDirectory) {
  // The distinct files in order of first mention, since SARIF groups replacements by file while
  // the diagnostic holds them in one flat list.
  std::vector<std::string_view> files;
  for (const Framework::Remoting::ConfigReplacement& edit : diagnostic.replacements) {
    if (std::find(files.begin(), files.end(), edit.file) == files.end()) files.push_back(edit.file);
  }
  json.key("fixes");
  json.beginArray();
  json.beginObject();
  json.key("artifactChanges");
  json.beginArray();
  for (const std::string_view file : files) {
    json.beginObject();
    writeArtifactLocation(json, file, workingDirectory);
    json.key("replacements");
    json.beginArray();
    for (const Framework::Remoting::ConfigReplacement& edit : diagnostic.replacements) {
      if (edit.file != file) continue;
      // `text` is what the file holds now, and its extent gives the region to delete. The end
      // column lies just behind the last character: "8O80" at column 12 ends at column 16. An
      // empty text gives an empty region, which makes the edit a pure insertion.
      const auto [endLine, endColumn] = endOf(edit.text, edit.line, edit.column);
      json.beginObject();
      json.key("deletedRegion");
      json.beginObject();
      json.member("startLine", edit.line);
      json.member("startColumn", edit.column);
      json.member("endLine", endLine);
      json.member("endColumn", endColumn);
      json.endObject();
      json.key("insertedContent");
      json.beginObject();
      json.member("text", edit.replacement);
      json.endObject();
      json.endObject();
    }
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.endArray();
}

void writeResult(JsonWriter& json, const Diagnostic& diagnostic,
                 const std::string& workingDirectory) {
  json.beginObject();
  json.member("ruleId", diagnostic.code);
  // The index must be the rule's position in the array that sarifLogText writes, which comes from
  // the same rules(). A code found there on no row gets no ruleIndex, only its ruleId.
  const auto all = rules();
  for (std::size_t index = 0; index < all.size(); ++index) {
    if (all[index].code != diagnostic.code) continue;
    json.member("ruleIndex", static_cast<std::int64_t>(index));
  }
  json.member("level", levelOf(diagnostic.severity));
  textMessage(json, "message", diagnostic.message);
  // A diagnostic without a file has no place to point to, so its locations are left out.
  if (!diagnostic.file.empty()) {
    json.key("locations");
    json.beginArray();
    writeLocation(json, diagnostic, workingDirectory);
    json.endArray();
  }
  if (!diagnostic.related.empty()) {
    json.key("relatedLocations");
    json.beginArray();
    for (const Framework::Remoting::ConfigRelatedLocation& place : diagnostic.related) {
      json.beginObject();
      writePhysicalLocation(json, place.file, place.line, place.column, workingDirectory);
      textMessage(json, "message", place.message);
      json.endObject();
    }
    json.endArray();
  }
  if (!diagnostic.replacements.empty()) writeFix(json, diagnostic, workingDirectory);
  json.endObject();
}

}  // namespace

std::string artifactUri(std::string_view file, std::string_view workingDirectory) {
  const std::string name(file);
  // A relative name is taken as it stands. Its colons are encoded, because one in the first
  // segment would make the text before it read as a URI scheme.
  if (!QSK::Platform::isAbsolutePath(name)) return percentEncoded(withForwardSlashes(file), false);
  // Windows' "C:NCC.xml" (drive C's own directory) as the full path it names.
  const std::string path = withForwardSlashes(QSK::Platform::absolutePath(name));
  std::string base = withForwardSlashes(workingDirectory);
  // The closing slash makes the prefix end at a whole name: "/work" must not match
  // "/workshop/a.xml".
  if (!base.empty() && base.back() != '/') base.push_back('/');
  // A base of one character is the root, under which each absolute path would turn relative, so it
  // is not used. The path must also be longer than the base, or nothing would be left as a name.
  if (base.size() > 1 && path.size() > base.size() && path.compare(0, base.size(), base) == 0) {
    return percentEncoded(std::string_view(path).substr(base.size()), false);
  }
  // "//server/share/x" names its host; "C:/x" and "/x" have an empty one.
  if (path.starts_with("//")) return "file:" + percentEncoded(path, true);
  // Both forms end up with three slashes: "/x" brings its own third one, and "C:/x" needs it
  // added. The drive's colon stays unencoded.
  return std::string(path.starts_with("/") ? "file://" : "file:///") + percentEncoded(path, true);
}

// Diagnostics of the outcomes go into one results array, in the order of the reads; a run without
// diagnostics still gets the array, empty.
std::string sarifLogText(const std::vector<ReadOutcome>& outcomes,
                         const std::string& workingDirectory) {
  std::string text;
  JsonWriter json(text);
  json.beginObject();
  json.member("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
  json.member("version", "2.1.0");
  json.key("runs");
  json.beginArray();
  json.beginObject();
  json.key("tool");
  json.beginObject();
  json.key("driver");
  json.beginObject();
  json.member("name", kToolName);
  json.member("version", kToolVersion);
  json.key("rules");
  json.beginArray();
  // Lists the rules whether or not a result uses them, which keeps the positions equal to those in
  // rules().
  for (const Rule& rule : rules()) writeRule(json, rule);
  json.endArray();
  json.endObject();
  json.endObject();
  // Where the relative URIs start, for viewers that open the files.
  if (!workingDirectory.empty()) {
    json.key("originalUriBaseIds");
    json.beginObject();
    json.key(kWorkingDirectoryBase);
    json.beginObject();
    json.key("uri");
    const bool slashed = workingDirectory.ends_with('/') || workingDirectory.ends_with('\\');
    // The empty working directory keeps artifactUri from shortening the base against itself, so
    // the URI stays absolute.
    json.text(artifactUri(slashed ? workingDirectory : workingDirectory + "/", ""));
    json.endObject();
    json.endObject();
  }
  // Columns are counted in characters, not in UTF-16 code units.
  json.member("columnKind", "unicodeCodePoints");
  json.key("results");
  json.beginArray();
  for (const ReadOutcome& outcome : outcomes) {
    for (const Diagnostic& diagnostic : outcome.diagnostics) {
      writeResult(json, diagnostic, workingDirectory);
    }
  }
  json.endArray();
  json.endObject();
  json.endArray();
  json.endObject();
  text += '\n';
  return text;
}

}  // namespace QSK::Tools::DfwConfig
