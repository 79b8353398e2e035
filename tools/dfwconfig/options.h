// The command line of dfwconfig.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

enum class Command { kNone, kRead, kCheck, kInfo };

struct ToolOptions {
  Command command = Command::kNone;      // kNone only together with `version`
  const Operation* operation = nullptr;  // the read, for Command::kRead
  std::vector<std::string> files;        // the FILEs of a read, in order
  std::optional<std::string> argument;   // DIR or KEY as given
  bool json = false;
  bool quiet = false;
  bool strict = false;  // warnings count as failures
  bool version = false;
  // --set KEY=VALUE, in command-line order.
  std::vector<std::pair<std::string, std::string>> settings;
  // --resource DIR, in command-line order.
  std::vector<std::string> resources;
  std::string componentPath;  // empty: the component beside the tool
};

// Parses the command line into `options`. Returns an exit status when the
// run ends here: 0 after the help text (on standard output; 4 when it cannot
// be written), 2 after a usage error (on standard error, with the nearest
// command or option for an unknown one); otherwise nullopt and `options` is
// complete.
std::optional<int> parseOptions(int argc, const char* const* argv, ToolOptions& options);

}  // namespace QSK::Tools::DfwConfig
