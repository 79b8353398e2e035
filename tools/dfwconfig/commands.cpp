#include "tools/dfwconfig/commands.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/common/name_suggestion.h"
#include "platform/platform.h"
#include "qsk/services/configuration.h"
#include "qsk/string_utility.h"
#include "tools/dfwconfig/check_directory.h"
#include "tools/dfwconfig/diagnostic_text.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/json_output.h"
#include "tools/dfwconfig/lsp/server.h"
#include "tools/dfwconfig/outcome_writer.h"
#include "tools/dfwconfig/read_runner.h"
#include "tools/dfwconfig/sarif_output.h"
#include "tools/dfwconfig/standard_input.h"
#include "tools/dfwconfig/table_output.h"
#include "tools/dfwconfig/tool_message.h"

namespace QSK::Tools::DfwConfig {
namespace {

constexpr const char* kResourceKey = "Resource";

std::string joinedKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text;
}

// How many diagnostics of the run the outcomes hold at most: the first
// `limit` in their order (0: all).
class RunLimit {
 public:
  explicit RunLimit(std::size_t limit) : limit_(limit) {}
  // How many the next read's outcome may keep.
  std::size_t keep() const {
    return limit_ == 0 ? DiagnosticCollector::kKeepAll : limit_ - std::min(limit_, kept_);
  }
  void took(std::size_t count) { kept_ += count; }

 private:
  std::size_t limit_;
  std::size_t kept_ = 0;
};

// A collector of the diagnostics of `request`'s read, holding the tool's
// own about the request.
DiagnosticCollector collectorFor(const ReadRequest& request, const ToolOptions& options,
                                 const RunLimit& limit) {
  DiagnosticCollector collector(limit.keep(), options.disabledCodes);
  for (const Diagnostic& diagnostic : request.diagnostics) collector.add(diagnostic);
  return collector;
}

// The framework environment keys that something reads: the reads' files,
// the Resource directories and the configuration manager's size limit.
std::vector<std::string> knownSettingKeys() {
  std::vector<std::string> keys;
  for (const Operation& operation : operations()) keys.emplace_back(operation.environmentKey);
  keys.emplace_back(kResourceKey);
  keys.emplace_back(Framework::kConfigMaxFileBytesKey);
  return keys;
}

// The variables the component reads from the process environment only: a
// --set of one of them is a user's likely slip, worth its own hint.
bool isProcessEnvironmentVariable(const std::string& key) {
  constexpr std::string_view kVariables[] = {"DEBUG_REMOTEBRIDGE", "QSK_REMOTING_MODE",
                                             "PREFERRED_ADDR"};
  return std::find(std::begin(kVariables), std::end(kVariables), key) != std::end(kVariables);
}

// A warning for each --set KEY that nothing reads, with the key meant.
std::vector<Diagnostic> settingDiagnostics(const ToolOptions& options) {
  std::vector<Diagnostic> diagnostics;
  const std::vector<std::string> keys = knownSettingKeys();
  for (const auto& [key, value] : options.settings) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    std::string message = "--set " + key + ": neither the component nor dfwconfig reads this key";
    if (isProcessEnvironmentVariable(key)) {
      message += "; the component reads " + key +
                 " from the process environment, not from --set: set it there";
    } else {
      const std::string nearest = Framework::Remoting::nearest_name(key, keys);
      message += nearest.empty() ? " (it reads " + joinedKeys(keys) + ")"
                                 : "; did you mean " + nearest + "?";
    }
    diagnostics.push_back(
        {Severity::kWarning, "unknown-setting", std::move(message), {}, 0, 0, {}});
  }
  return diagnostics;
}

// The requests with the warnings about the settings before those of the
// first request.
std::vector<ReadRequest> withSettingDiagnostics(std::vector<ReadRequest> requests,
                                                const ToolOptions& options) {
  std::vector<Diagnostic> diagnostics = settingDiagnostics(options);
  std::vector<Diagnostic>& first = requests.front().diagnostics;
  first.insert(first.begin(), diagnostics.begin(), diagnostics.end());
  return requests;
}

// Whether the outcome is a document (JSON, SARIF) on standard output, which
// then holds nothing else: the component's own output and the diagnostics
// go elsewhere.
bool printsDocument(const ToolOptions& options) {
  return options.format != OutputFormat::kText && !options.quiet;
}

// Runs the reads in order, each on a new reader object, and hands each
// outcome to `returned` as its read returns. When a document is printed the
// component's own output goes to standard error meanwhile; otherwise `out`
// learns whether it reached standard output. Warnings of disabled codes are
// dropped; the outcome of a read of `input` (may be null) shows its name.
// Returns kExitSuccess after the last read; when a reader cannot be
// had or a read raises, writes the reason to standard error and returns
// kExitComponentFailure.
int runReads(ComponentSession& session, const std::vector<ReadRequest>& requests,
             const ToolOptions& options, const ShownInput* input, OutcomeWriter& out,
             RunLimit& limit, const std::function<void(ReadOutcome&&)>& returned) {
  std::optional<QSK::Platform::StandardOutputToError> redirection;
  if (printsDocument(options)) redirection.emplace();
  ReaderObject rsmReader;
  for (const ReadRequest& request : requests) {
    if (request.source.kind == FileSource::Kind::kMissing) {
      ReadOutcome skipped;
      skipped.operation = request.operation;
      skipped.file = request.file;
      skipped.ran = false;
      skipped.source = request.source;
      DiagnosticCollector diagnostics = collectorFor(request, options, limit);
      skipped.found = diagnostics.found();
      skipped.diagnostics = diagnostics.finish(skipped.file, skipped.files);
      limit.took(skipped.diagnostics.size());
      returned(std::move(skipped));
      continue;
    }
    ReaderObject object;
    std::string error;
    DiagnosticCollector diagnostics = collectorFor(request, options, limit);
    std::optional<ReadOutcome> outcome = runOneRead(session, request, diagnostics, object, error);
    // What the component wrote comes before anything the tool writes.
    if (redirection) {
      std::fflush(stdout);
    } else {
      out.flushComponentOutput();
    }
    if (!outcome) {
      reportToolMessage(error);
      return kExitComponentFailure;
    }
    // check keeps the RSM read's object until the NCC read has returned.
    if (options.command == Command::kCheck) {
      const std::string_view command = request.operation->command;
      if (command == "rsm") rsmReader = std::move(object);
      if (command == "ncc") checkNodeClasses(rsmReader, *outcome, diagnostics);
    }
    finishDiagnostics(*outcome, diagnostics);
    limit.took(outcome->diagnostics.size());
    if (input != nullptr && request.file == input->path) showAs(*outcome, input->path, input->name);
    outcome->source = request.source.kind == FileSource::Kind::kFramework
                          ? frameworkSource(*outcome)
                          : request.source;
    returned(std::move(*outcome));
  }
  return kExitSuccess;
}

// 1 when the read failed, or under --strict when there is a warning.
int statusOf(const ReadOutcome& outcome, bool strict) {
  return !outcome.result.ok() || (strict && outcome.found.warnings > 0) ? kExitReadFailed
                                                                        : kExitSuccess;
}

enum class Form { kTables, kSummaryLines };

// "1 warning", "2 warnings".
std::string counted(std::size_t count, const char* noun) {
  return std::to_string(count) + ' ' + noun + (count == 1 ? "" : "s");
}

// The text form's last lines: how many diagnostics the limit left out and
// how to see them, then how many were found, and in how many files.
std::string closingLines(const DiagnosticCounts& found, std::size_t files, std::size_t hidden) {
  std::string text;
  if (hidden > 0) {
    text += "dfwconfig: " + std::to_string(hidden) + " more " +
            (hidden == 1 ? "diagnostic is" : "diagnostics are") +
            " not shown; --max-diagnostics 0 shows all\n";
  }
  std::string counts;
  if (found.errors > 0) counts = counted(found.errors, "error");
  if (found.errors > 0 && found.warnings > 0) counts += " and ";
  if (found.warnings > 0) counts += counted(found.warnings, "warning");
  if (files > 0) counts += " in " + counted(files, "file");
  return text + "dfwconfig: " + counts + "\n";
}

// The text form, written as each read returns, so that no outcome is kept
// longer: its diagnostics on standard error (those the limit of the run
// left it), then the outcome on standard output (nothing with --quiet); at
// the end the closing lines.
class TextReport {
 public:
  TextReport(const ToolOptions& options, Form form, OutcomeWriter& out)
      : options_(options),
        form_(form),
        out_(out),
        diagnosticText_(diagnosticColourWanted(options.colour)) {}

  void write(const ReadOutcome& outcome) {
    if (!outcome.sourcePath.empty()) {
      diagnosticText_.readSourceFrom(outcome.file, outcome.sourcePath);
    }
    std::string text;
    for (const Diagnostic& diagnostic : outcome.diagnostics) {
      diagnosticText_.append(text, diagnostic);
    }
    diagnosticText_.forgetSource();
    shown_ += outcome.diagnostics.size();
    files_.insert(outcome.files.begin(), outcome.files.end());
    found_ += outcome.found;
    if (!text.empty()) {
      std::fflush(stderr);
      QSK::Platform::writeStandardError(text);
    }
    if (options_.quiet) return;
    std::ostringstream table;
    if (form_ == Form::kTables) {
      writeTable(table, outcome);
    } else {
      writeSummaryLine(table, outcome);
    }
    out_.write(table.str());
  }

  void finish() {
    if (shown_ == 0) return;
    QSK::Platform::writeStandardError(
        closingLines(found_, files_.size(), found_.errors + found_.warnings - shown_));
  }

 private:
  const ToolOptions& options_;
  Form form_;
  OutcomeWriter& out_;
  DiagnosticTextWriter diagnosticText_;
  DiagnosticCounts found_;
  std::set<std::string> files_;
  std::size_t shown_ = 0;
};

// Runs the reads of `requests` and writes their outcomes: in the text form
// each as its read returns; a document, an array of them when `jsonArray`,
// holds them all instead.
int runAndReport(ComponentSession& session, const std::vector<ReadRequest>& requests,
                 const ToolOptions& options, const ShownInput* input, Form form, bool jsonArray,
                 OutcomeWriter& out) {
  int status = kExitSuccess;
  if (!printsDocument(options)) {
    TextReport text(options, form, out);
    RunLimit limit(options.maxDiagnostics.value_or(kDefaultMaxDiagnostics));
    const int run =
        runReads(session, requests, options, input, out, limit, [&](ReadOutcome&& outcome) {
          status = std::max(status, statusOf(outcome, options.strict));
          text.write(outcome);
        });
    text.finish();
    if (run != kExitSuccess) return run;
    return worseExit(out.status(), status);
  }
  std::vector<ReadOutcome> outcomes;
  RunLimit limit(options.maxDiagnostics.value_or(0));
  const int run =
      runReads(session, requests, options, input, out, limit, [&](ReadOutcome&& outcome) {
        status = std::max(status, statusOf(outcome, options.strict));
        outcomes.push_back(std::move(outcome));
      });
  if (run != kExitSuccess) return run;
  if (options.format == OutputFormat::kSarif) {
    out.write(sarifLogText(outcomes, QSK::Platform::currentDirectory()));
  } else {
    out.write(jsonArray ? outcomesJsonText(outcomes) : outcomeJsonText(outcomes.front()));
  }
  return worseExit(out.status(), status);
}

int runRead(ComponentSession& session, const ToolOptions& options, const ShownInput* input,
            OutcomeWriter& out) {
  std::vector<ReadRequest> requests;
  for (const std::string& file : options.files) {
    requests.push_back(
        {options.operation, file == kStandardInputArgument ? input->path : file, {}, {}});
  }
  if (requests.empty()) requests.push_back({options.operation, {}, {}, {}});
  return runAndReport(session, withSettingDiagnostics(std::move(requests), options), options, input,
                      Form::kTables, options.files.size() > 1, out);
}

int runCheck(ComponentSession& session, const ToolOptions& options, const ShownInput* input,
             OutcomeWriter& out) {
  std::vector<ReadRequest> requests;
  if (input != nullptr) {
    // check -: the one read that the name of standard input is for.
    requests.push_back({operationForFileName(input->name), input->path, {}, {}});
  } else if (options.argument && QSK::Platform::fileStatus(*options.argument).kind !=
                                     QSK::Platform::FileKind::kDirectory) {
    // A mistyped directory must not pass as a check of the defaults.
    reportToolMessage("check: " + *options.argument + " is not a directory");
    return kExitUsage;
  } else {
    requests = checkRequests(options.argument);
  }
  return runAndReport(session, withSettingDiagnostics(std::move(requests), options), options, input,
                      Form::kSummaryLines, true, out);
}

int runInfo(const ComponentSession& session, const ToolOptions& options, OutcomeWriter& out) {
  const auto keys =
      QSK::StringUtility::baseStringUtilityInstance_22_9().split(session.info("?"), ",", -1, true);
  std::vector<std::pair<std::string, std::string>> entries;
  if (options.argument) {
    std::string value = session.info(*options.argument);
    if (value.empty()) {
      std::string message = "info: unknown key \"" + *options.argument + "\"";
      const std::string nearest = Framework::Remoting::nearest_name(*options.argument, keys);
      if (!nearest.empty()) message += "; did you mean " + nearest + "?";
      reportToolMessage(message + " (keys: " + session.info("?") + ")");
      return kExitReadFailed;
    }
    entries.emplace_back(*options.argument, std::move(value));
  } else {
    for (const std::string& key : keys) entries.emplace_back(key, session.info(key));
  }
  if (options.quiet) return kExitSuccess;
  if (options.format == OutputFormat::kJson) {
    out.write(infoJsonText(entries));
  } else {
    std::ostringstream lines;
    writeInfoLines(lines, entries);
    out.write(lines.str());
  }
  return out.status();
}

int runVersion(const ComponentSession& session, OutcomeWriter& out) {
  out.write("dfwconfig " + session.info("MajorVersion") + '.' + session.info("MinorVersion") +
            " (" + session.info("Name") + ", build " + session.info("BuildNumber") + ' ' +
            session.info("BuildLabel") + ", " + session.info("BuildDate") + ' ' +
            session.info("BuildTime") + ")\n");
  return out.status();
}

}  // namespace

int runCommand(ComponentSession& session, const ToolOptions& options) {
  OutcomeWriter out;
  // Standard input is copied before anything runs, and the copy stays until
  // the diagnostics have shown its lines.
  std::unique_ptr<QSK::Platform::PrivateCopy> copy;
  std::optional<ShownInput> input;
  if (readsStandardInput(options)) {
    std::string error;
    copy = QSK::Platform::PrivateCopy::ofStandardInput(kMaxStandardInputBytes, error);
    if (!copy) {
      reportToolMessage(error);
      return kExitComponentFailure;
    }
    input = ShownInput{copy->path(),
                       options.stdinFileName.value_or(std::string(kDefaultStandardInputName))};
  }
  const ShownInput* shown = input ? &*input : nullptr;
  int status = kExitUsage;
  if (options.version) {
    status = runVersion(session, out);
  } else if (options.command == Command::kRead) {
    status = runRead(session, options, shown, out);
  } else if (options.command == Command::kCheck) {
    status = runCheck(session, options, shown, out);
  } else if (options.command == Command::kInfo) {
    status = runInfo(session, options, out);
  } else if (options.command == Command::kLsp) {
    status = Lsp::runLanguageServer(session, options);
  }
  // The component's output is output asked for, also where no outcome
  // follows it (--quiet).
  out.flushComponentOutput();
  return worseExit(status, out.status());
}

}  // namespace QSK::Tools::DfwConfig
