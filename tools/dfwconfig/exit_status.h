// The exit statuses of dfwconfig, which scripts rely on.
#pragma once

namespace QSK::Tools::DfwConfig {

enum ExitStatus : int {
  kExitSuccess = 0,           // every read returned status 0
  kExitReadFailed = 1,        // a read returned a failure result (still printed)
  kExitUsage = 2,             // bad command line
  kExitComponentFailure = 3,  // component or framework not loadable, or a read raised
};

}  // namespace QSK::Tools::DfwConfig
