// The reads of `check DIR` and what the tool itself finds wrong with DIR.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// One request per operation, in check's order: DIR/<its file> where that
// exists, else DIR/<its file> not to be run, with a "missing-file" warning
// there that says what the framework would read at run time. Further
// warnings about DIR go with the requests: "no-config-files" (with read_rsm)
// when DIR holds none of the four files; "file-name-case" (with its read) for
// each file whose name differs from the one looked for only in case and so
// is not read (beside the right one, too). Without `directory`: empty file
// names, to be found by the framework (FileSource::Kind::kFramework), and no
// warnings.
std::vector<ReadRequest> checkRequests(const std::optional<std::string>& directory);
// Where the framework found the file of `outcome`, a read of check without
// DIR that ran with an empty file name: the environment key, else the
// default (and the Resource directory it was found in), else none.
FileSource frameworkSource(const ReadOutcome& outcome);
// "(from RemotingSMConfigFile)" and the like, for the summary line; empty
// when there is nothing to say.
std::string sourceText(const FileSource& source);

}  // namespace QSK::Tools::DfwConfig
