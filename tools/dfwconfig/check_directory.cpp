/*
 * Turns an optional directory into one read request per operation and attaches the tool's own
 * warnings about that directory. It combines two views: a status query, which follows the file
 * system's case rules, and a listing, which gives the names as they are spelled. Comparing the two
 * shows whether a differently spelled file will be read or passed over.
 */
#include "tools/dfwconfig/check_directory.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace QSK::Tools::DfwConfig {
namespace {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The sizes are compared first because this form of std::equal takes no end for `b` and would
  // read past a shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The names of the entries of `directory`; empty when it cannot be listed
// (the reads then say what is wrong).
std::vector<std::string> entryNames(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep a failed listing from throwing. An error midway ends the loop
  // with the names collected so far.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::u8string name = it->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

Diagnostic warning(std::string code, std::string message, std::string file) {
  // Line and column 0 mean no position, so the text form prints no source excerpt.
  return {Severity::kWarning, std::move(code), std::move(message), std::move(file), 0, 0, {}};
}

}  // namespace

std::vector<ReadRequest> checkRequests(const std::optional<std::string>& directory) {
  std::vector<ReadRequest> requests;
  // The request keeps a pointer to the operation, so the list behind operations() must outlive the
  // requests.
  for (const Operation& operation : operations()) requests.push_back({&operation, {}, {}});
  if (!directory) return requests;

  const std::vector<std::string> names = entryNames(*directory);
  bool anyFound = false;
  for (ReadRequest& request : requests) {
    const std::string expected = request.operation->fileName;
    std::string candidate = *directory + "/" + expected;
    // Anything but a missing entry counts as found, even a directory of that name; the read then
    // reports the trouble instead of falling back on defaults.
    const bool found =
        QSK::Platform::fileStatus(candidate).kind != QSK::Platform::FileKind::kMissing;
    if (found) {
      request.file = std::move(candidate);
      anyFound = true;
    }
    // Where names ignore case, the file found under the expected name is the
    // one listed under another spelling: it is read, nothing to say.
    const bool listedAsExpected = std::find(names.begin(), names.end(), expected) != names.end();
    if (found && !listedAsExpected) continue;
    for (const std::string& name : names) {
      // With case-sensitive names, a lone ncc.xml gives a warning and an empty file name. With
      // NCC.xml beside it, NCC.xml is read and ncc.xml is still warned about.
      if (name == expected || !equalIgnoringAsciiCase(name, expected)) continue;
      request.diagnostics.push_back(warning("file-name-case",
                                            "not read: " + std::string(request.operation->name) +
                                                " looks for " + expected +
                                                ", and names differ in case",
                                            *directory + "/" + name));
    }
  }
  if (!anyFound) {
    requests.front().diagnostics.insert(
        requests.front().diagnostics.begin(),
        warning("no-config-files",
                "none of RSM.xml, DSC.xml, SDC.xml and NCC.xml is in this directory; every read "
                "falls back on the framework environment and the defaults",
                *directory));
  }
  return requests;
}

}  // namespace QSK::Tools::DfwConfig
