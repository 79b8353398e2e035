// The way of dfwconfig's outcome to standard output, where a failed write
// (a full disk, a closed descriptor, a broken pipe whose signal is ignored)
// must not pass unnoticed: neither of the outcome nor of the component's own
// output (trace lines, dumps), which shares standard output with it.
#pragma once

#include <string>
#include <string_view>

namespace QSK::Tools::DfwConfig {

// Used from one thread.
class OutcomeWriter {
 public:
  // Writes `text` to standard output, after what the process has buffered
  // for it (the component's output). After the first failure, of either,
  // names the error on standard error once and writes nothing more.
  void write(std::string_view text);
  // Flushes the component's output and checks that all of it was written,
  // as write does before its text: also where no outcome is printed.
  void flushComponentOutput();
  // kExitSuccess, or kExitWriteFailed after a failed write.
  int status() const;

 private:
  void fail(const std::string& error);

  bool failed_ = false;
};

}  // namespace QSK::Tools::DfwConfig
