#include "tools/dfwconfig/commands.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "qsk/string_utility.h"
#include "tools/dfwconfig/check_directory.h"
#include "tools/dfwconfig/diagnostic_text.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/json_output.h"
#include "tools/dfwconfig/outcome_writer.h"
#include "tools/dfwconfig/suggestion.h"
#include "tools/dfwconfig/table_output.h"
#include "tools/dfwconfig/tool_message.h"

namespace QSK::Tools::DfwConfig {
namespace {

using Framework::Remoting::ConfigFinding;

// Lets the reader object append its findings to `sink` while the object
// lives, raising or not.
class FindingsCollection {
 public:
  FindingsCollection(const ReaderObject& object, QSKSequence<ConfigFinding>& sink)
      : object_(object) {
    if (object_.findings) object_.findings->collect_findings(&sink);
  }
  ~FindingsCollection() {
    if (object_.findings) object_.findings->collect_findings(nullptr);
  }
  FindingsCollection(const FindingsCollection&) = delete;
  FindingsCollection& operator=(const FindingsCollection&) = delete;

 private:
  const ReaderObject& object_;
};

// The diagnostics of one read: the tool's own about the request, then what
// the component found, in file order; a failure the component did not
// report as a finding gets one from the result.
std::vector<Diagnostic> diagnosticsOf(const ReadRequest& request, const ReadOutcome& outcome,
                                      const QSKSequence<ConfigFinding>& findings) {
  std::vector<Diagnostic> diagnostics = request.diagnostics;
  appendFindings(findings, outcome.file, diagnostics);
  if (!outcome.result.ok() &&
      std::none_of(diagnostics.begin(), diagnostics.end(),
                   [](const Diagnostic& d) { return d.severity == Severity::kError; })) {
    diagnostics.push_back(diagnosticOfResult(outcome.result, outcome.file));
  }
  sortDiagnostics(diagnostics);
  return diagnostics;
}

// Runs the reads in order, each on a new reader object. With `componentOutputToError`
// the component's own output goes to standard error meanwhile; otherwise
// `out` learns whether it reached standard output. On success returns
// kExitSuccess with one outcome per request; when a reader cannot be had or
// a read raises, writes the reason to standard error and returns
// kExitComponentFailure.
int runReads(ComponentSession& session, const std::vector<ReadRequest>& requests,
             bool componentOutputToError, OutcomeWriter& out, std::vector<ReadOutcome>& outcomes) {
  std::optional<QSK::Platform::StandardOutputToError> redirection;
  if (componentOutputToError) redirection.emplace();
  for (const ReadRequest& request : requests) {
    ReaderObject object;
    std::string error;
    if (!session.newReader(object, error)) {
      reportToolMessage(error);
      return kExitComponentFailure;
    }
    std::optional<std::string> raised;
    QSKSequence<ConfigFinding> findings;
    try {
      FindingsCollection collection(object, findings);
      outcomes.push_back(request.operation->read(*request.operation, *object.reader, request.file));
    } catch (const std::exception& e) {
      raised = e.what();
    } catch (...) {
      raised = "an exception of unknown type";
    }
    // What the component wrote comes before anything the tool writes.
    if (redirection) {
      std::fflush(stdout);
    } else {
      out.flushComponentOutput();
    }
    if (raised) {
      reportToolMessage(std::string(request.operation->name) + " raised: " + *raised);
      return kExitComponentFailure;
    }
    outcomes.back().diagnostics = diagnosticsOf(request, outcomes.back(), findings);
  }
  return kExitSuccess;
}

// 1 when a read failed, or under --strict when there is a warning.
int statusOf(const std::vector<ReadOutcome>& outcomes, bool strict) {
  int status = kExitSuccess;
  for (const ReadOutcome& outcome : outcomes) {
    if (!outcome.result.ok() || (strict && hasWarning(outcome.diagnostics))) {
      status = kExitReadFailed;
    }
  }
  return status;
}

enum class Form { kTables, kSummaryLines };

// Writes the outcomes: diagnostics in the text form on standard error
// (unless they are in the JSON document), then each outcome on standard
// output; with --json one document, an array when `jsonArray`.
int report(const std::vector<ReadOutcome>& outcomes, const ToolOptions& options, Form form,
           bool jsonArray, OutcomeWriter& out) {
  const bool textDiagnostics = !options.json || options.quiet;
  DiagnosticTextWriter diagnosticText(textDiagnostics && diagnosticColourWanted());
  for (const ReadOutcome& outcome : outcomes) {
    if (textDiagnostics && !outcome.diagnostics.empty()) {
      std::string text;
      for (const Diagnostic& diagnostic : outcome.diagnostics)
        diagnosticText.append(text, diagnostic);
      std::fflush(stderr);
      QSK::Platform::writeStandardError(text);
    }
    if (options.quiet || options.json) continue;
    std::ostringstream table;
    if (form == Form::kTables) {
      writeTable(table, outcome);
    } else {
      writeSummaryLine(table, outcome);
    }
    out.write(table.str());
  }
  if (options.json && !options.quiet) {
    out.write(jsonArray ? outcomesJsonText(outcomes) : outcomeJsonText(outcomes.front()));
  }
  return worseExit(out.status(), statusOf(outcomes, options.strict));
}

int runRead(ComponentSession& session, const ToolOptions& options, OutcomeWriter& out) {
  std::vector<ReadRequest> requests;
  for (const std::string& file : options.files) requests.push_back({options.operation, file, {}});
  if (requests.empty()) requests.push_back({options.operation, {}, {}});
  std::vector<ReadOutcome> outcomes;
  if (const int status = runReads(session, requests, options.json, out, outcomes);
      status != kExitSuccess) {
    return status;
  }
  return report(outcomes, options, Form::kTables, options.files.size() > 1, out);
}

int runCheck(ComponentSession& session, const ToolOptions& options, OutcomeWriter& out) {
  // A mistyped directory must not pass as a check of the defaults.
  if (options.argument &&
      QSK::Platform::fileStatus(*options.argument).kind != QSK::Platform::FileKind::kDirectory) {
    reportToolMessage("check: " + *options.argument + " is not a directory");
    return kExitUsage;
  }
  std::vector<ReadOutcome> outcomes;
  if (const int status =
          runReads(session, checkRequests(options.argument), options.json, out, outcomes);
      status != kExitSuccess) {
    return status;
  }
  return report(outcomes, options, Form::kSummaryLines, true, out);
}

int runInfo(const ComponentSession& session, const ToolOptions& options, OutcomeWriter& out) {
  const auto keys =
      QSK::StringUtility::baseStringUtilityInstance_22_9().split(session.info("?"), ",", -1, true);
  std::vector<std::pair<std::string, std::string>> entries;
  if (options.argument) {
    std::string value = session.info(*options.argument);
    if (value.empty()) {
      std::string message = "info: unknown key \"" + *options.argument + "\"";
      const std::string nearest = nearestName(*options.argument, keys);
      if (!nearest.empty()) message += "; did you mean " + nearest + "?";
      reportToolMessage(message + " (keys: " + session.info("?") + ")");
      return kExitReadFailed;
    }
    entries.emplace_back(*options.argument, std::move(value));
  } else {
    for (const std::string& key : keys) entries.emplace_back(key, session.info(key));
  }
  if (options.quiet) return kExitSuccess;
  if (options.json) {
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
  int status = kExitUsage;
  if (options.version) {
    status = runVersion(session, out);
  } else if (options.command == Command::kRead) {
    status = runRead(session, options, out);
  } else if (options.command == Command::kCheck) {
    status = runCheck(session, options, out);
  } else if (options.command == Command::kInfo) {
    status = runInfo(session, options, out);
  }
  // The component's output is output asked for, also where no outcome
  // follows it (--quiet).
  out.flushComponentOutput();
  return worseExit(status, out.status());
}

}  // namespace QSK::Tools::DfwConfig
