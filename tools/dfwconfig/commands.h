// The commands of dfwconfig on a loaded component.
#pragma once

#include "tools/dfwconfig/component_session.h"
#include "tools/dfwconfig/options.h"

namespace QSK::Tools::DfwConfig {

// Runs the command of `options` (or --version) and returns the exit status.
// The component's own output of a read comes first; the outcome follows on
// standard output (nothing with --quiet); diagnostics go to standard error.
int runCommand(ComponentSession& session, const ToolOptions& options);

}  // namespace QSK::Tools::DfwConfig
