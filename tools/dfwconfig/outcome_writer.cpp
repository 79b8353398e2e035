#include "tools/dfwconfig/outcome_writer.h"

#include <cstdio>

#include "platform/platform.h"
#include "tools/dfwconfig/exit_status.h"

namespace QSK::Tools::DfwConfig {

void OutcomeWriter::write(std::string_view text) {
  if (failed_ || text.empty()) return;
  // The component's own output, if any, comes first; its write errors are
  // not the outcome's.
  std::fflush(stdout);
  std::string error;
  if (QSK::Platform::writeStandardOutput(text, error)) return;
  failed_ = true;
  QSK::Platform::writeStandardError("dfwconfig: cannot write to standard output: " + error + "\n");
}

int OutcomeWriter::status() const { return failed_ ? kExitWriteFailed : kExitSuccess; }

}  // namespace QSK::Tools::DfwConfig
