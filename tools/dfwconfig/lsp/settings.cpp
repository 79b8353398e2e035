/*
 * Turns the client's JSON into ServerSettings, and a document's URI or path into the operation
 * that reads it. readSettings() works on a copy and assigns it last, so a refused value leaves the
 * caller's settings as they were. It stores patterns by an operation's index in operations(), and
 * operationForDocument() relies on the same index when no fixed name fits and it turns to
 * matchesPattern(). pathOfUri() returns an empty string for a URI that names no file of this
 * machine.
 */
#include "tools/dfwconfig/lsp/settings.h"

#include <cstddef>

#include "platform/platform.h"
#include "tools/dfwconfig/ascii_case.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

using Json = nlohmann::json;

// Fills a list of its own first, so `strings` keeps its old value unless every item is a string;
// an empty array clears it.
bool readStrings(const Json& value, const std::string& key, std::vector<std::string>& strings,
                 std::string& error) {
  if (!value.is_array()) {
    error = key + " is not an array of strings";
    return false;
  }
  std::vector<std::string> read;
  for (const Json& item : value) {
    if (!item.is_string()) {
      error = key + " is not an array of strings";
      return false;
    }
    read.push_back(item.get<std::string>());
  }
  strings = std::move(read);
  return true;
}

// -1 stands for no hex digit, which pathOfUri() tests before it decodes; "C" is lowered to "c" and
// gives 12.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = asciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

bool readSettings(const Json& json, ServerSettings& settings, std::string& error) {
  // A "dfwconfig" member wins over keys beside it, which are then ignored. The contains() test
  // must come first: operator[] on a const object needs the key to exist.
  const Json& object = json.is_object() && json.contains("dfwconfig") ? json["dfwconfig"] : json;
  // Null sets nothing and is no error.
  if (object.is_null()) return true;
  if (!object.is_object()) {
    error = "the settings are not an object";
    return false;
  }
  ServerSettings read = settings;
  if (const auto files = object.find("files"); files != object.end()) {
    if (!files->is_object()) {
      error = "files is not an object";
      return false;
    }
    for (const auto& [command, patterns] : files->items()) {
      const Operation* operation = findOperation(command);
      if (operation == nullptr) {
        error = "files." + command + " names no read (rsm, dsc, sdc or ncc)";
        return false;
      }
      // The position in the operations() table is the index into filePatterns, so findOperation()
      // must return a pointer into that very table.
      const auto index = static_cast<std::size_t>(operation - operations().data());
      if (!readStrings(patterns, "files." + command, read.filePatterns[index], error)) return false;
    }
  }
  if (const auto environment = object.find("environment"); environment != object.end()) {
    if (!environment->is_object()) {
      error = "environment is not an object";
      return false;
    }
    // The object replaces the earlier entries as a whole instead of merging with them, so an entry
    // that the client drops goes away.
    read.environment.clear();
    for (const auto& [key, value] : environment->items()) {
      if (!value.is_string()) {
        error = "environment." + key + " is not a string";
        return false;
      }
      read.environment.emplace_back(key, value.get<std::string>());
    }
  }
  if (const auto resources = object.find("resources"); resources != object.end()) {
    if (!readStrings(*resources, "resources", read.resources, error)) return false;
  }
  if (const auto resolve = object.find("resolveHostNames"); resolve != object.end()) {
    if (!resolve->is_boolean()) {
      error = "resolveHostNames is not a boolean";
      return false;
    }
    read.resolveHostNames = resolve->get<bool>();
  }
  if (const auto ncc = object.find("nccFile"); ncc != object.end()) {
    if (!ncc->is_string()) {
      error = "nccFile is not a string";
      return false;
    }
    read.nccFile = ncc->get<std::string>();
  }
  if (const auto debounce = object.find("debounceMilliseconds"); debounce != object.end()) {
    // Parsed JSON holds only integers without a minus sign as unsigned, so -5 and 1.5 fail here
    // before the range is looked at.
    if (!debounce->is_number_unsigned() || debounce->get<std::uint64_t>() > 60000) {
      error = "debounceMilliseconds is not a number of milliseconds from 0 to 60000";
      return false;
    }
    read.debounce = std::chrono::milliseconds(debounce->get<std::uint64_t>());
  }
  settings = std::move(read);
  return true;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  // Backtracking to the last "*" only: linear enough for file names.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The star takes one byte more and the rest is tried again. With "*.xml" and "a.b.xml" the
      // first "." fits, "b" fails against "x", and the retries go on until ".xml" meets the name's
      // end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, and the pattern must be too: "?" against "" never enters the loop
  // and leaves p at 0 of 1.
  return p == pattern.size();
}

const Operation* operationForDocument(std::string_view path, const ServerSettings& settings) {
  const std::size_t slash = path.find_last_of(QSK::Platform::fileNamesIgnoreCase() ? "/\\" : "/");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const bool ignoreCase = QSK::Platform::fileNamesIgnoreCase();
  for (const Operation& operation : operations()) {
    // Fixed names go before all patterns, so a pattern cannot give such a file to another read.
    if (ignoreCase ? equalIgnoringAsciiCase(name, operation.fileName)
                   : name == operation.fileName) {
      return &operation;
    }
  }
  for (std::size_t i = 0; i < operations().size(); ++i) {
    for (const std::string& pattern : settings.filePatterns[i]) {
      // When patterns of several operations match, the first in the order of operations() wins.
      if (matchesPattern(pattern, name)) return &operations()[i];
    }
  }
  return nullptr;
}

std::string pathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() ||
      !equalIgnoringAsciiCase(uri.substr(0, kScheme.size()), kScheme)) {
    return {};
  }
  uri.remove_prefix(kScheme.size());
  // An authority other than none or "localhost" is another machine's file.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view authority = uri.substr(0, slash);
  if (!authority.empty() && !equalIgnoringAsciiCase(authority, "localhost")) return {};
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Both digits must be there, else the "%" stays as it is, as in "/a/100%/RSM.xml".
    if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 &&
        hexValue(uri[i + 2]) >= 0) {
      // An escape gives one byte, not one character: "%C3%A9" becomes two bytes, the first 12 * 16
      // + 3 = 0xC3.
      path += static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // "/C:/x" names a drive's file where paths have drives.
  if (QSK::Platform::fileNamesIgnoreCase() && path.size() >= 3 && path[0] == '/' &&
      path[2] == ':') {
    // The drive is looked for in the decoded path, so "/C%3A/x" loses its slash too.
    path.erase(0, 1);
  }
  return path;
}

}  // namespace QSK::Tools::DfwConfig::Lsp
