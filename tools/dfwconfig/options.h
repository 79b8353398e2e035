// The command line of dfwconfig.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

enum class Command { kNone, kRead, kCheck, kInfo, kLsp };
// How the outcome is printed: tables, one JSON document, or a SARIF log.
enum class OutputFormat { kText, kJson, kSarif };
// Whether diagnostics on standard error get colours; kAuto: when it is a
// terminal and NO_COLOR is not set.
enum class ColourMode { kAuto, kAlways, kNever };

// The FILE (or check DIR) that stands for standard input.
inline constexpr std::string_view kStandardInputArgument = "-";
// What standard input is shown as without --stdin-filename.
inline constexpr std::string_view kDefaultStandardInputName = "<stdin>";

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
  // --stdin-filename NAME: the name that standard input (a FILE or DIR of
  // "-") is shown under, and for check the read it is for.
  std::optional<std::string> stdinFileName;
  bool strict = false;  // warnings count as failures
  bool version = false;
  // --set KEY=VALUE, in command-line order.
  std::vector<std::pair<std::string, std::string>> settings;
  // --resource DIR, in command-line order.
  std::vector<std::string> resources;
  std::string componentPath;  // empty: the component installed with the tool
};

// Parses the command line into `options`. Returns an exit status when the
// run ends here: 0 after the help text (on standard output; 4 when it cannot
// be written), 2 after a usage error (on standard error, with the nearest
// command, option or code for an unknown one); otherwise nullopt and
// `options` is complete.
std::optional<int> parseOptions(int argc, const char* const* argv, ToolOptions& options);

// Whether the command reads standard input (a FILE or check DIR of "-").
bool readsStandardInput(const ToolOptions& options);
// The read that a file named `name` is for, by the start of its file name
// ("RSM.xml", "conf/ncc-test.xml"), in any case; null when none.
const Operation* operationForFileName(std::string_view name);

}  // namespace QSK::Tools::DfwConfig
