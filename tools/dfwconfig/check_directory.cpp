/*
 * Prepares the reads of check and explains afterwards where each file came from. checkRequests
 * turns the operation table into requests and attaches what it finds wrong with the directory, so
 * those warnings travel with the read they concern. Without a directory the file names stay empty,
 * and once such a read has returned, frameworkSource works out which lookup step supplied the
 * file. sourceText then puts that result into words. Both fallbackText and frameworkSource follow
 * the same order, environment key before default file, and have to stay in step.
 */
#include "tools/dfwconfig/check_directory.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/platform.h"
#include "qsk/environment.h"
#include "tools/dfwconfig/ascii_case.h"

namespace QSK::Tools::DfwConfig {
namespace {

// The names of the entries of `directory`; empty when it cannot be listed
// (the reads then say what is wrong).
std::vector<std::string> entryNames(const std::string& directory) {
  std::vector<std::string> names;
  std::string ignored;
  // Clearing drops whatever a failed listing left behind, so no spelling warning rests on a
  // partial list.
  if (!QSK::Platform::directoryEntries(directory, names, ignored)) names.clear();
  return names;
}

Diagnostic warning(std::string code, std::string message, std::string file) {
  return {Severity::kWarning, std::move(code), std::move(message), std::move(file), 0, 0, {}};
}

}  // namespace

// Going through char8_t makes the path decode the bytes as UTF-8; a plain std::string would be
// taken in the native narrow encoding, which on Windows can garble names outside ASCII.
std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Whether both name one existing file.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares file identity, not text, so "RSM.xml" and "./RSM.xml" match. The error_code overload
  // turns a missing file into false instead of an exception.
  return std::filesystem::equivalent(pathOf(a), pathOf(b), error) && !error;
}

// What read `operation` takes at run time when no file is named to it.
std::string fallbackText(const Operation& operation) {
  const std::string value = getQSKEnvValue_22_9(operation.environmentKey);
  std::string text = "at run time " + std::string(operation.name) +
                     " reads the file that the framework environment key " +
                     operation.environmentKey + " names (" +
                     (value.empty() ? std::string("not set now") : "now " + value) + ")";
  // An operation without a default has an empty string here, not a null pointer.
  if (*operation.defaultFile != '\0') {
    return text + ", and without it " + operation.defaultFile +
           " from the working directory or a Resource directory";
  }
  return text + ", and no file without it";
}

std::vector<ReadRequest> checkRequests(const std::optional<std::string>& directory) {
  std::vector<ReadRequest> requests;
  for (const Operation& operation : operations()) {
    requests.push_back({&operation, {}, {}, {}});
    requests.back().source.key = operation.environmentKey;
    requests.back().source.kind =
        directory ? FileSource::Kind::kDirectory : FileSource::Kind::kFramework;
  }
  if (!directory) return requests;

  const std::vector<std::string> names = entryNames(*directory);
  bool anyFound = false;
  for (ReadRequest& request : requests) {
    const std::string expected = request.operation->fileName;
    std::string candidate = QSK::Platform::joinPath(*directory, expected);
    // Anything but a missing entry counts as found, even a directory of that name; the read is
    // then run on it.
    const bool found =
        QSK::Platform::fileStatus(candidate).kind != QSK::Platform::FileKind::kMissing;
    anyFound = anyFound || found;
    if (!found) {
      // This kind makes runReads skip the read while still handing on an outcome with these
      // warnings.
      request.source.kind = FileSource::Kind::kMissing;
      request.diagnostics.push_back(warning(
          "missing-file",
          "not read: this directory holds no " + expected + "; " + fallbackText(*request.operation),
          candidate));
    }
    request.file = std::move(candidate);
    // Where names ignore case, the file found under the expected name is the
    // one listed under another spelling: it is read, nothing to say.
    const bool listedAsExpected = std::find(names.begin(), names.end(), expected) != names.end();
    // With only rsm.xml present, a file system that ignores case finds RSM.xml and stops here; one
    // that doesn't gives "missing-file" and then "file-name-case" for rsm.xml. A failed listing
    // also stops here when the file was found.
    if (found && !listedAsExpected) continue;
    for (const std::string& name : names) {
      if (name == expected || !equalIgnoringAsciiCase(name, expected)) continue;
      request.diagnostics.push_back(warning("file-name-case",
                                            "not read: " + std::string(request.operation->name) +
                                                " looks for " + expected +
                                                ", and names differ in case",
                                            QSK::Platform::joinPath(*directory, name)));
    }
  }
  if (!anyFound) {
    requests.front().diagnostics.insert(
        requests.front().diagnostics.begin(),
        warning("no-config-files",
                "none of RSM.xml, DSC.xml, SDC.xml and NCC.xml is in this directory; nothing "
                "was read",
                *directory));
  }
  return requests;
}

// Repeats the lookup instead of asking the framework, so it must run while the settings and
// working directory are still those of the read.
FileSource frameworkSource(const ReadOutcome& outcome) {
  const Operation& operation = *outcome.operation;
  FileSource source;
  source.key = operation.environmentKey;
  if (!getQSKEnvValue_22_9(operation.environmentKey).empty()) {
    source.kind = FileSource::Kind::kEnvironment;
    return source;
  }
  if (*operation.defaultFile == '\0') {
    source.kind = FileSource::Kind::kNone;
    return source;
  }
  source.kind = FileSource::Kind::kDefault;
  source.name = operation.defaultFile;
  // A default not in the working directory was found in a Resource one.
  if (!outcome.result.ok() || sameFile(outcome.file, operation.defaultFile)) return source;
  // The first listed directory holding the same file wins; without a match resource stays empty
  // and sourceText leaves it out.
  for (const std::string& resource : getQSKEnv_22_9("Resource")) {
    if (sameFile(outcome.file, QSK::Platform::joinPath(resource, operation.defaultFile))) {
      source.resource = resource;
      break;
    }
  }
  return source;
}

std::string sourceText(const FileSource& source) {
  switch (source.kind) {
    case FileSource::Kind::kEnvironment:
      return "(from " + source.key + ")";
    case FileSource::Kind::kDefault:
      return "(the default " + source.name +
             (source.resource.empty() ? std::string()
                                      : ", in Resource directory " + source.resource) +
             ")";
    case FileSource::Kind::kNone:
      return "(" + source.key + " not set, and no default)";
    // Files named by the request itself need no explanation.
    default:
      return {};
  }
}

}  // namespace QSK::Tools::DfwConfig
