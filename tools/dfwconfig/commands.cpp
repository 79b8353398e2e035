#include "tools/dfwconfig/commands.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "qsk/string_utility.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/json_output.h"
#include "tools/dfwconfig/table_output.h"

namespace QSK::Tools::DfwConfig {
namespace {

struct ReadRequest {
  const Operation* operation;
  std::string file;
};

// Flushes what the component wrote, so that the outcome follows it.
void flushComponentOutput() {
  std::fflush(stdout);
  std::cout.flush();
}

// Runs the reads in order on the session's reader. On success returns
// kExitSuccess with one outcome per request; when the reader cannot be had
// or a read raises, writes the reason to standard error and returns
// kExitComponentFailure.
int runReads(ComponentSession& session, const std::vector<ReadRequest>& requests,
             std::vector<ReadOutcome>& outcomes) {
  std::string error;
  Framework::Remoting::QSKIDfwConfigReaderInterface* reader = session.reader(error);
  if (reader == nullptr) {
    std::cerr << "dfwconfig: " << error << '\n';
    return kExitComponentFailure;
  }
  for (const ReadRequest& request : requests) {
    std::optional<std::string> raised;
    try {
      outcomes.push_back(request.operation->read(*request.operation, *reader, request.file));
    } catch (const std::exception& e) {
      raised = e.what();
    } catch (...) {
      raised = "an exception of unknown type";
    }
    flushComponentOutput();
    if (raised) {
      std::cerr << "dfwconfig: " << request.operation->name << " raised: " << *raised << '\n';
      return kExitComponentFailure;
    }
  }
  return kExitSuccess;
}

int statusOf(const std::vector<ReadOutcome>& outcomes) {
  for (const ReadOutcome& outcome : outcomes) {
    if (!outcome.result.ok()) return kExitReadFailed;
  }
  return kExitSuccess;
}

int runRead(ComponentSession& session, const ToolOptions& options) {
  std::vector<ReadOutcome> outcomes;
  if (const int status =
          runReads(session, {{options.operation, options.argument.value_or("")}}, outcomes);
      status != kExitSuccess) {
    return status;
  }
  if (!options.quiet) {
    if (options.json) {
      writeJson(std::cout, outcomeToJson(outcomes.front()));
    } else {
      writeTable(std::cout, outcomes.front());
    }
  }
  return statusOf(outcomes);
}

// Each read with DIR/<its file> where that exists, else with an empty name.
std::vector<ReadRequest> checkRequests(const std::optional<std::string>& directory) {
  std::vector<ReadRequest> requests;
  for (const Operation& operation : operations()) {
    std::string file;
    if (directory) {
      std::string candidate = *directory + "/" + operation.fileName;
      if (QSK::Platform::fileStatus(candidate).kind != QSK::Platform::FileKind::kMissing) {
        file = std::move(candidate);
      }
    }
    requests.push_back({&operation, std::move(file)});
  }
  return requests;
}

int runCheck(ComponentSession& session, const ToolOptions& options) {
  // A mistyped directory must not pass as a check of the defaults.
  if (options.argument &&
      QSK::Platform::fileStatus(*options.argument).kind != QSK::Platform::FileKind::kDirectory) {
    std::cerr << "dfwconfig: check: " << *options.argument << " is not a directory\n";
    return kExitUsage;
  }
  std::vector<ReadOutcome> outcomes;
  if (const int status = runReads(session, checkRequests(options.argument), outcomes);
      status != kExitSuccess) {
    return status;
  }
  if (!options.quiet) {
    if (options.json) {
      Json documents = Json::array();
      for (const ReadOutcome& outcome : outcomes) documents.push_back(outcomeToJson(outcome));
      writeJson(std::cout, documents);
    } else {
      for (const ReadOutcome& outcome : outcomes) writeSummaryLine(std::cout, outcome);
    }
  }
  return statusOf(outcomes);
}

int runInfo(const ComponentSession& session, const ToolOptions& options) {
  std::vector<std::pair<std::string, std::string>> entries;
  if (options.argument) {
    entries.emplace_back(*options.argument, session.info(*options.argument));
  } else {
    const auto keys = QSK::StringUtility::baseStringUtilityInstance_22_9().split(session.info("?"),
                                                                                 ",", -1, true);
    for (const std::string& key : keys) entries.emplace_back(key, session.info(key));
  }
  if (!options.quiet) {
    if (options.json) {
      writeJson(std::cout, infoToJson(entries));
    } else {
      writeInfoLines(std::cout, entries);
    }
  }
  return kExitSuccess;
}

int runVersion(const ComponentSession& session) {
  std::cout << "dfwconfig " << session.info("MajorVersion") << '.' << session.info("MinorVersion")
            << " (" << session.info("Name") << ", build " << session.info("BuildNumber") << ' '
            << session.info("BuildLabel") << ", " << session.info("BuildDate") << ' '
            << session.info("BuildTime") << ")\n";
  return kExitSuccess;
}

}  // namespace

int runCommand(ComponentSession& session, const ToolOptions& options) {
  if (options.version) return runVersion(session);
  switch (options.command) {
    case Command::kRead:
      return runRead(session, options);
    case Command::kCheck:
      return runCheck(session, options);
    case Command::kInfo:
      return runInfo(session, options);
    case Command::kNone:
      break;
  }
  return kExitUsage;
}

}  // namespace QSK::Tools::DfwConfig
