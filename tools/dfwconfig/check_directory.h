// The reads of `check DIR` and what the tool itself finds wrong with DIR.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// One request per operation, in check's order: DIR/<its file> where that
// exists, else an empty file name. Warnings about DIR go with the requests:
// "no-config-files" (with read_rsm) when DIR holds none of the four files;
// "file-name-case" (with its read) for each file whose name differs from the
// one looked for only in case and so is not read (beside the right one, too). Without `directory`:
// empty file names and no warnings.
std::vector<ReadRequest> checkRequests(const std::optional<std::string>& directory);

}  // namespace QSK::Tools::DfwConfig
