// dfwconfig lsp: a language server over standard input and output.
#pragma once

#include "tools/dfwconfig/component_session.h"
#include "tools/dfwconfig/options.h"

namespace QSK::Tools::DfwConfig::Lsp {

// Serves one client until its exit notification (status 0 after shutdown,
// 1 without) or the end of standard input (0 after shutdown, else 1).
// Standard output carries the protocol alone: the component's own output
// and the server's log go to standard error. The command line's settings,
// Resource directories and --disable hold for every read.
int runLanguageServer(ComponentSession& session, const ToolOptions& options);

}  // namespace QSK::Tools::DfwConfig::Lsp
