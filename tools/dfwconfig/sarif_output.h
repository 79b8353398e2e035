// The SARIF 2.1.0 form of dfwconfig's diagnostics, for code-scanning
// services and editors: one log of one run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// The log of the diagnostics of `outcomes`, indented by two, and a line end:
// the tool as the run's driver with its version and every rule (code,
// summary, help), then one result per diagnostic in order, located at its
// file, line and column (columns counted in code points), its suggested
// correction as a fix. Files below
// `workingDirectory` are named relative to it (the base "WORKINGDIR", which
// the run's originalUriBaseIds give as the directory's file URI), others by
// absolute file URIs. Texts are UTF-8 with U+FFFD in place of each byte that is not.
std::string sarifLogText(const std::vector<ReadOutcome>& outcomes,
                         const std::string& workingDirectory);

// The URI of `file` in a log written in `workingDirectory` (absolute;
// empty: unknown): relative ("conf/RSM.xml") when the file is below it or
// was named relative to it, else a file URI ("file:///etc/qsk/RSM.xml");
// percent-encoded, with "/" between the names on every system.
std::string artifactUri(std::string_view file, std::string_view workingDirectory);

}  // namespace QSK::Tools::DfwConfig
