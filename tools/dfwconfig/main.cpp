// dfwconfig: the host program that loads the configuration-reader component
// and runs its reads, as the framework kernel would.
#include <iostream>

#include "qsk/environment.h"
#include "tools/dfwconfig/commands.h"
#include "tools/dfwconfig/component_session.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/options.h"

int main(int argc, char** argv) {
  using namespace QSK::Tools::DfwConfig;
  ToolOptions options;
  if (const auto status = parseOptions(argc, argv, options)) return *status;

  // The component may read the framework environment as soon as it loads.
  for (const auto& [key, value] : options.settings) setQSKEnvValue_22_9(key, value);
  for (const std::string& directory : options.resources) appendQSKEnv_22_9("Resource", directory);

  ComponentSession session(messageDirectory());
  std::string error;
  if (!session.load(options.componentPath.empty() ? defaultComponentPath() : options.componentPath,
                    error)) {
    std::cerr << "dfwconfig: " << error << '\n';
    return kExitComponentFailure;
  }
  return runCommand(session, options);
}
