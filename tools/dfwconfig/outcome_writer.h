// The way of dfwconfig's outcome to standard output, where a failed write
// (a full disk, a closed descriptor, a broken pipe whose signal is ignored)
// must not pass unnoticed.
#pragma once

#include <string>
#include <string_view>

namespace QSK::Tools::DfwConfig {

// Used from one thread.
class OutcomeWriter {
 public:
  // Writes `text` to standard output, after what the process has buffered
  // for it (the component's output). After a failure, names the error on
  // standard error once and writes nothing more.
  void write(std::string_view text);
  // kExitSuccess, or kExitWriteFailed after a failed write.
  int status() const;

 private:
  bool failed_ = false;
};

}  // namespace QSK::Tools::DfwConfig
