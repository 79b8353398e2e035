// What the client may set for the server (initializationOptions and
// workspace/didChangeConfiguration), and which read a document is for.
#pragma once

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig::Lsp {

struct ServerSettings {
  // Per operation, in the order of operations(): file-name patterns ("*"
  // and "?") matched against a document's file name, besides the name that
  // check DIR looks for.
  std::array<std::vector<std::string>, 4> filePatterns;
  // Framework environment entries and Resource directories, after those of
  // the command line.
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> resources;
  // DSC files are read (their host names resolved) on open and save; false:
  // never.
  bool resolveHostNames = true;
  // The NCC file that decides which node classes RSM files may name; empty:
  // NCC.xml in the RSM file's folder.
  std::string nccFile;
  // How long after a change its check starts, so that a burst of typing
  // makes one check.
  std::chrono::milliseconds debounce{50};

  friend bool operator==(const ServerSettings&, const ServerSettings&) = default;
};

// Reads `json` (the settings object itself or one holding it as
// "dfwconfig") into `settings`; keys it does not hold keep their value.
// On a value of the wrong type returns false and says which in `error`.
bool readSettings(const nlohmann::json& json, ServerSettings& settings, std::string& error);

// The read for the document at `path` (a file path or a URI's last part):
// by its file name as check DIR looks for it (case as the platform's file
// names go), else by the patterns; null when none (the document is left
// alone).
const Operation* operationForDocument(std::string_view path, const ServerSettings& settings);

// Whether `name` matches `pattern` ("*": any characters, "?": one byte).
bool matchesPattern(std::string_view pattern, std::string_view name);

// The file path of a "file:" URI (percent escapes decoded; on Windows
// "file:///C:/x" is "C:/x"); empty for any other URI.
std::string pathOfUri(std::string_view uri);

}  // namespace QSK::Tools::DfwConfig::Lsp
