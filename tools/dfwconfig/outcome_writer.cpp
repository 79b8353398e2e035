/*
 * Sends text to standard output behind what is already buffered there, and remembers the first
 * failure, which status() turns into the exit status.
 */
#include "tools/dfwconfig/outcome_writer.h"

#include "platform/platform.h"
#include "tools/dfwconfig/exit_status.h"

namespace QSK::Tools::DfwConfig {

void OutcomeWriter::write(std::string_view text) {
  flushComponentOutput();
  // Tested after the flush, which may itself have just failed.
  if (failed_ || text.empty()) return;
  std::string error;
  if (!QSK::Platform::writeStandardOutput(text, error)) fail(error);
}

void OutcomeWriter::flushComponentOutput() {
  std::string error;
  // Still flushes after a failure, but reports no second one.
  if (!QSK::Platform::flushStandardOutput(error) && !failed_) fail(error);
}

int OutcomeWriter::status() const { return failed_ ? kExitWriteFailed : kExitSuccess; }

void OutcomeWriter::fail(const std::string& error) {
  failed_ = true;
  QSK::Platform::writeStandardError("dfwconfig: cannot write to standard output: " + error + "\n");
}

}  // namespace QSK::Tools::DfwConfig
