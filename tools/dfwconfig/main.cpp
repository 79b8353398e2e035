// dfwconfig: the host program that loads the configuration-reader component
// and runs its reads, as the framework kernel would.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/program_main.h"
#include "qsk/environment.h"
#include "tools/dfwconfig/commands.h"
#include "tools/dfwconfig/component_session.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/options.h"
#include "tools/dfwconfig/tool_message.h"

namespace {

using namespace QSK::Tools::DfwConfig;

int runTool(const std::vector<std::string>& arguments) {
  // Before anything opens a file that could take its descriptor.
  QSK::Platform::openStandardErrorIfClosed();
  QSK::Platform::useUtf8Console();
  std::vector<const char*> argumentPointers;
  for (const std::string& argument : arguments) argumentPointers.push_back(argument.c_str());
  ToolOptions options;
  if (const auto status = parseOptions(static_cast<int>(argumentPointers.size()),
                                       argumentPointers.data(), options)) {
    return *status;
  }

  // The component may read the framework environment as soon as it loads.
  for (const auto& [key, value] : options.settings) setQSKEnvValue_22_9(key, value);
  for (const std::string& directory : options.resources) appendQSKEnv_22_9("Resource", directory);

  ComponentSession session(messageDirectory());
  std::string error;
  if (!session.load(options.componentPath.empty() ? defaultComponentPath() : options.componentPath,
                    error)) {
    reportToolMessage(error);
    return kExitComponentFailure;
  }
  return runCommand(session, options);
}

// Writes "dfwconfig: ", `reason` and a line end to standard error without
// allocating: the reason may be that memory ran out.
void reportFailure(const char* reason) {
  std::fputs("dfwconfig: ", stderr);
  std::fputs(reason, stderr);
  std::fputs("\n", stderr);
}

}  // namespace

// Whatever raises outside a read (building or writing the outcome, parsing
// the options, loading) ends in a message and exit 3, never in
// std::terminate; running out of memory above all.
int programMain(const std::vector<std::string>& arguments) {
  try {
    return runTool(arguments);
  } catch (const std::bad_alloc&) {
    reportFailure("out of memory");
  } catch (const std::exception& e) {
    // The text may quote a path; escaping it takes memory that may be gone.
    try {
      reportToolMessage(e.what());
    } catch (...) {
      reportFailure(e.what());
    }
  } catch (...) {
    reportFailure("an exception of unknown type");
  }
  return kExitComponentFailure;
}
