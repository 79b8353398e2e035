// The human-readable form of dfwconfig's outcome.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// Every line below shows the texts of files and results escaped: control
// characters (C0, DEL and C1) as \n, \t, \r or \xHH and each byte that is
// not UTF-8 as U+FFFD, so that no input can add a line or fake one.

// One line: the operation, the file as the read left it ("(no file)" when
// empty), the number of records, and "ok" or the result's text form.
void writeSummaryLine(std::ostream& out, const ReadOutcome& outcome);
// The summary line, then the records in aligned columns under a header of
// their field names. Numbers are right-aligned; text columns that are empty
// in every record are left out.
void writeTable(std::ostream& out, const ReadOutcome& outcome);
// One "key: value" line per entry, in order.
void writeInfoLines(std::ostream& out,
                    const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace QSK::Tools::DfwConfig
