// The command line of dfwconfig.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

enum class Command { kNone, kRead, kCheck, kInfo };
// How the outcome is printed: tables, one JSON document, or a SARIF log.
enum class OutputFormat { kText, kJson, kSarif };
// Whether diagnostics on standard error get colours; kAuto: when it is a
// terminal and NO_COLOR is not set.
enum class ColourMode { kAuto, kAlways, kNever };

// The text form shows this many diagnostics unless --max-diagnostics says.
inline constexpr std::size_t kDefaultMaxDiagnostics = 50;

struct ToolOptions {
  Command command = Command::kNone;      // kNone only together with `version`
  const Operation* operation = nullptr;  // the read, for Command::kRead
  std::vector<std::string> files;        // the FILEs of a read, in order
  std::optional<std::string> argument;   // DIR or KEY as given
  OutputFormat format = OutputFormat::kText;
  bool quiet = false;
  ColourMode colour = ColourMode::kAuto;
  // --max-diagnostics N (0: no limit); nullopt when not given, and then the
  // text form shows kDefaultMaxDiagnostics and the documents all.
  std::optional<std::size_t> maxDiagnostics;
  // The warning codes switched off: each --disable, less a later --enable.
  std::set<std::string> disabledCodes;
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
// command, option or code for an unknown one); otherwise nullopt and
// `options` is complete.
std::optional<int> parseOptions(int argc, const char* const* argv, ToolOptions& options);

}  // namespace QSK::Tools::DfwConfig
