/*
 * Converts the tool's diagnostics, which give 1-based lines and columns, into the JSON and ranges
 * of the language server protocol. Each position becomes an offset in the document, the offset is
 * extended to the end of the name there, and both ends are converted to the client's encoding.
 * Corrections are compared with the current text before they become edits, and a matching edit may
 * then set the range of its diagnostic. The results keep the order and number of the diagnostics
 * given.
 */
#include "tools/dfwconfig/lsp/published_diagnostics.h"

#include <cstddef>
#include <string_view>

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

using Json = nlohmann::json;

// The values of the protocol's DiagnosticSeverity.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;

bool endsName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '/' ||
         c == '=' || c == '"' || c == '\'';
}

// The end of the name at `offset` (after "<" when it opens a tag), or of
// the one character there when no name starts there; never past the line.
std::size_t nameEnd(std::string_view text, std::size_t offset) {
  // At "<" of "<services>" the range is "<services", and at "=" it is that one character. At a
  // line break or the end of the text it is empty.
  std::size_t end = offset;
  if (end < text.size() && text[end] == '<') ++end;
  while (end < text.size() && !endsName(text[end])) ++end;
  // The character taken here is one that `endsName` accepts, hence a single byte, so no multi-byte
  // character is cut in two.
  if (end == offset && end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  return end;
}

// From a 1-based line and column to the end of the name there.
Range nameRange(const TextDocument& document, std::int32_t line, std::int32_t column,
                PositionEncoding encoding) {
  const std::size_t start = document.offsetOfLineColumn(line, column);
  return {document.positionOf(start, encoding),
          document.positionOf(nameEnd(document.text(), start), encoding)};
}

Json relatedInformationOf(const Diagnostic& diagnostic, const TextDocument& document,
                          PositionEncoding encoding, const std::string& uri) {
  Json related = Json::array();
  for (const auto& place : diagnostic.related) {
    if (place.file != diagnostic.file) continue;
    related.push_back(
        {{"location",
          {{"uri", uri},
           {"range", toJson(nameRange(document, place.line, place.column, encoding))}}},
         {"message", place.message}});
  }
  return related;
}

// The edits of `diagnostic`'s correction, when all of them are still where
// they were found.
std::optional<QuickFix> quickFixOf(const Diagnostic& diagnostic, const TextDocument& document,
                                   PositionEncoding encoding) {
  if (diagnostic.replacements.empty()) return std::nullopt;
  QuickFix fix;
  for (const auto& replacement : diagnostic.replacements) {
    // One replacement that does not fit drops the whole fix. The edits belong together: to rename
    // a start tag without its end tag would break the XML.
    if (replacement.file != diagnostic.file) return std::nullopt;
    const std::size_t start = document.offsetOfLineColumn(replacement.line, replacement.column);
    // The comparison stops at the end of the text, so a replacement that would reach beyond it
    // counts as different.
    if (document.text().compare(start, replacement.text.size(), replacement.text) != 0) {
      return std::nullopt;
    }
    fix.edits.push_back({{document.positionOf(start, encoding),
                          document.positionOf(start + replacement.text.size(), encoding)},
                         replacement.replacement});
  }
  // The title quotes the first replacement alone, so a fix that changes both tags of an element
  // reads as one change.
  const auto& first = diagnostic.replacements.front();
  fix.title = "Change \"" + first.text + "\" to \"" + first.replacement + "\"";
  return fix;
}

}  // namespace

Json toJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json toJson(const Range& range) {
  return {{"start", toJson(range.start)}, {"end", toJson(range.end)}};
}

std::vector<PublishedDiagnostic> publishedDiagnostics(
    const std::vector<Diagnostic>& diagnostics, const TextDocument& document,
    PositionEncoding encoding, const std::optional<std::string>& relatedUri) {
  std::vector<PublishedDiagnostic> published;
  published.reserve(diagnostics.size());
  for (const Diagnostic& diagnostic : diagnostics) {
    PublishedDiagnostic shown;
    shown.fix = quickFixOf(diagnostic, document, encoding);
    // A line of 0 means that there is no position, and the range keeps its initial value.
    if (diagnostic.line > 0) {
      shown.range = nameRange(document, diagnostic.line, diagnostic.column, encoding);
      // The edit that starts where the diagnostic does shows best what is
      // wrong: the misspelt name itself.
      if (shown.fix && shown.fix->edits.front().range.start == shown.range.start) {
        shown.range = shown.fix->edits.front().range;
      }
    }
    // Each severity other than an error is shown as a warning.
    shown.diagnostic = {
        {"range", toJson(shown.range)},
        {"severity", diagnostic.severity == Severity::kError ? kSeverityError : kSeverityWarning},
        {"code", diagnostic.code},
        {"source", "dfwconfig"},
        {"message", diagnostic.message}};
    if (relatedUri) {
      Json related = relatedInformationOf(diagnostic, document, encoding, *relatedUri);
      // The member is left out when no place lies in this file, rather than sent as an empty
      // array.
      if (!related.empty()) shown.diagnostic["relatedInformation"] = std::move(related);
    }
    published.push_back(std::move(shown));
  }
  return published;
}

}  // namespace QSK::Tools::DfwConfig::Lsp
