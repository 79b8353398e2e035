// The tool's diagnostics as the protocol shows them: ranges in the client's
// units, and the suggested corrections as quick fixes.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/dfwconfig/diagnostics.h"
#include "tools/dfwconfig/lsp/text_document.h"

namespace QSK::Tools::DfwConfig::Lsp {

struct Range {
  Position start;
  Position end;

  friend bool operator==(const Range&, const Range&) = default;
};

nlohmann::json toJson(const Position& position);
nlohmann::json toJson(const Range& range);

struct TextEdit {
  Range range;
  std::string newText;
};

struct QuickFix {
  std::string title;
  std::vector<TextEdit> edits;  // to be applied together
};

struct PublishedDiagnostic {
  Range range;
  nlohmann::json diagnostic;  // the protocol's Diagnostic
  std::optional<QuickFix> fix;
};

// `diagnostics` (of the text `document` holds) as the protocol shows them.
// A diagnostic stands from its line and column to the end of the text its
// correction replaces, else to the end of the name there ("<services" of a
// start tag); one without a position stands at the start of the text. A
// correction becomes a quick fix when the text still holds what it
// replaces. With `relatedUri` (the document's URI, for a client that takes
// related information) the other places a diagnostic names in the same file
// become its relatedInformation, each standing as a diagnostic would; places
// in other files are left out, their texts being unknown here.
std::vector<PublishedDiagnostic> publishedDiagnostics(
    const std::vector<Diagnostic>& diagnostics, const TextDocument& document,
    PositionEncoding encoding, const std::optional<std::string>& relatedUri = std::nullopt);

}  // namespace QSK::Tools::DfwConfig::Lsp
