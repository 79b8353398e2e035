// The exit statuses of dfwconfig, which scripts rely on.
#pragma once

namespace QSK::Tools::DfwConfig {

enum ExitStatus : int {
  kExitSuccess = 0,           // every read returned status 0 (under --strict: and no warning)
  kExitReadFailed = 1,        // a read returned a failure result (still printed), or a
                              // warning under --strict
  kExitUsage = 2,             // bad command line
  kExitComponentFailure = 3,  // component or framework not loadable, or a read raised
  kExitWriteFailed = 4,       // the outcome could not be written to standard output
};

// The status that tells more of two: 3 over 4, 4 over 1, 1 over 0.
constexpr int worseExit(int a, int b) {
  constexpr auto rank = [](int status) {
    switch (status) {
      case kExitComponentFailure:
        return 4;
      case kExitUsage:
        return 3;
      case kExitWriteFailed:
        return 2;
      case kExitReadFailed:
        return 1;
      default:
        return 0;
    }
  };
  return rank(a) >= rank(b) ? a : b;
}

}  // namespace QSK::Tools::DfwConfig
