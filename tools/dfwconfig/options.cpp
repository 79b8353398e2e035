#include "tools/dfwconfig/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <sstream>

#include "framework/remoting/dfw/common/name_suggestion.h"
#include "platform/platform.h"
#include "tools/dfwconfig/exit_status.h"
#include "tools/dfwconfig/outcome_writer.h"
#include "tools/dfwconfig/rules.h"
#include "tools/dfwconfig/text_escape.h"

namespace QSK::Tools::DfwConfig {
namespace {

constexpr const char* kDescription =
    "dfwconfig reads the configuration files of the QSK remoting layer through the "
    "component QSK.Framework.Remoting.DfwConfigReader, as the framework does, and prints "
    "what the component makes of them.";

// The help text below the options: what reaches the component besides the
// command line, and what the exit status tells.
std::string helpFooter() {
  std::string footer =
      "Without FILE a read passes an empty file name, so the framework environment key of "
      "the read (below) and the reader's defaults apply; a relative name is also searched "
      "in the Resource directories.\n"
      "Several FILEs are read in order, each by a new reader object. A FILE of - reads "
      "standard input (through a private copy that is removed again), shown as "
      "--stdin-filename says (default <stdin>).\n"
      "check DIR reads DIR/RSM.xml, DIR/DSC.xml, DIR/SDC.xml and DIR/NCC.xml and nothing "
      "else: a file not in DIR is not read (a missing-file warning says what the framework "
      "would read instead); it warns when DIR holds none of them, and about a file whose name "
      "differs from one of them only in case. check without DIR reads what the framework "
      "finds, and each line says where its file came from.\n"
      "Options are also accepted after the command word.\n"
      "\n"
      "Framework environment (--set and --resource win over the process environment):\n";
  for (const Operation& operation : operations()) {
    footer += "  " + std::string(operation.environmentKey) + "   the file of " + operation.command +
              " without FILE\n";
  }
  // Two blanks at least between a name and its text, which is where
  // help2man (the manual page) divides them.
  footer += "  Resource               directories searched for relative file names ('" +
            std::string(1, QSK::Platform::pathListSeparator()) + "' between them)\n";
  footer +=
      "  QSKConfigMaxFileBytes  the configuration manager's file-size limit, a decimal byte count\n"
      "\n"
      "Process environment, read by the component and never changed by dfwconfig:\n"
      "  DEBUG_REMOTEBRIDGE     trace categories and formats, ':' between them (e.g. "
      "nr:qa:Nf:Np); trace lines and dumps go to standard output before the outcome (with "
      "--json: to standard error)\n"
      "  QSK_REMOTING_MODE      single_node (default) or multi_nodes\n"
      "  PREFERRED_ADDR         the local address to use when the host has several\n"
      "\n"
      "Diagnostics go to standard error as FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE] with "
      "the source line and a caret (coloured on a terminal unless NO_COLOR is set, or as "
      "--color says), at most --max-diagnostics of them, then one line counting them all "
      "(\"dfwconfig: 2 errors and 5 warnings in 3 files\"). With --format=json they are the "
      "\"diagnostics\" of each document instead, with --format=sarif the results of the log, "
      "and the component's own output goes to standard error.\n"
      "\n"
      "Exit status:\n"
      "  0  every read returned status 0 (with --strict: and no warning)\n"
      "  1  a read returned a failure (the outcome is still printed), an unknown info KEY, "
      "or a warning under --strict\n"
      "  2  bad usage\n"
      "  3  the component or the framework could not be loaded, a read raised an "
      "exception (its text on standard error), or standard input could not be read\n"
      "  4  the outcome, or the component's output on standard output, could not be written "
      "(also under --quiet)\n"
      "3 wins over 4, 4 over 1 and 0.\n";
  return footer;
}

// A --set value must name a key before its first "=".
std::string checkSetting(const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return "expected KEY=VALUE, got \"" + text + "\"";
  return {};
}

// The warning codes, which --disable and --enable take.
std::vector<std::string> warningCodes() {
  std::vector<std::string> codes;
  for (const Rule& rule : rules()) {
    if (rule.severity == Severity::kWarning) codes.push_back(rule.code);
  }
  return codes;
}

// Switches the warning `code` off or, with `enable`, on again. An unknown
// code or an error's is bad usage.
void switchWarning(const std::string& code, bool enable, std::set<std::string>& disabled) {
  const Rule* rule = findRule(code);
  if (rule == nullptr) {
    std::string error = "unknown code " + code;
    const std::string nearest = Framework::Remoting::nearest_name(code, warningCodes());
    if (!nearest.empty()) error += "; did you mean " + nearest + "?";
    throw CLI::ValidationError(enable ? "--enable" : "--disable", error);
  }
  if (rule->severity == Severity::kError) {
    if (enable) return;
    throw CLI::ValidationError("--disable", code + " is an error, and errors cannot be disabled");
  }
  if (enable) {
    disabled.erase(code);
  } else {
    disabled.insert(code);
  }
}

// Every long option name of `app` ("--json"), for suggestions.
std::vector<std::string> longOptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// The usage error of the first argument that no command or option took, or
// empty when every argument was taken.
std::string unexpectedArgumentError(const CLI::App& app, const std::vector<std::string>& extras) {
  std::vector<std::string> commands;
  for (const CLI::App* sub : app.get_subcommands({})) commands.push_back(sub->get_name());
  for (const std::string& extra : extras) {
    // "--" only ends the options; what follows it is taken as a FILE.
    if (extra == "--") continue;
    std::string error;
    std::string nearest;
    if (extra.size() > 1 && extra[0] == '-') {
      error = "unknown option " + extra;
      nearest =
          Framework::Remoting::nearest_name(extra.substr(0, extra.find('=')), longOptionNames(app));
    } else if (app.get_subcommands().empty()) {
      error = "unknown command " + extra;
      nearest = Framework::Remoting::nearest_name(extra, commands);
    } else {
      error = "unexpected argument " + extra + " (" + app.get_subcommands().front()->get_name() +
              " takes at most one argument)";
    }
    if (!nearest.empty()) error += "; did you mean " + nearest + "?";
    return error;
  }
  return {};
}

// What is wrong with the way the command line reads standard input, or
// empty.
std::string standardInputError(const ToolOptions& options) {
  const auto dashes =
      std::count(options.files.begin(), options.files.end(), kStandardInputArgument);
  if (dashes > 1) {
    return "standard input can be read once, and - is given " + std::to_string(dashes) + " times";
  }
  if (options.command == Command::kCheck && options.argument == kStandardInputArgument) {
    if (!options.stdinFileName) {
      return "check - needs --stdin-filename NAME to say which read standard input is for";
    }
    if (operationForFileName(*options.stdinFileName) == nullptr) {
      return "check -: the file name of --stdin-filename " + *options.stdinFileName +
             " starts with none of RSM, DSC, SDC and NCC";
    }
  }
  if (options.stdinFileName && !readsStandardInput(options)) {
    return "--stdin-filename names standard input, which only a FILE (or check DIR) of - reads";
  }
  return {};
}

}  // namespace

bool readsStandardInput(const ToolOptions& options) {
  if (options.command == Command::kRead) {
    return std::find(options.files.begin(), options.files.end(), kStandardInputArgument) !=
           options.files.end();
  }
  return options.command == Command::kCheck && options.argument == kStandardInputArgument;
}

const Operation* operationForFileName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  for (const Operation& operation : operations()) {
    const std::string_view kind = std::string_view(operation.fileName).substr(0, 3);
    if (base.size() >= kind.size() &&
        std::equal(kind.begin(), kind.end(), base.begin(), [](char a, char b) {
          return a == (b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
        })) {
      return &operation;
    }
  }
  return nullptr;
}

std::optional<int> parseOptions(int argc, const char* const* argv, ToolOptions& options) {
  CLI::App app(kDescription, "dfwconfig");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.footer(helpFooter());
  // "/x" is a path, never an option, on every system.
  app.allow_windows_style_options(false);

  std::vector<std::string> settings;
  // Unknown arguments are collected, so that the error can suggest what was
  // meant; subcommands inherit this.
  app.allow_extras();
  bool json = false;
  std::string format;
  app.add_flag("--json", json, "Print the outcome as one JSON document (--format=json)");
  app.add_option("--format", format,
                 "text: tables and diagnostics on standard error (the default); json: one JSON "
                 "document; sarif: a SARIF 2.1.0 log of the diagnostics")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json", "sarif"}));
  app.add_flag("-q,--quiet", options.quiet,
               "Print no outcome; only the component's own output and the exit status remain");
  app.add_option("--set", settings, "Set a framework-environment entry (repeatable)")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false)
      ->check(CLI::Validator(checkSetting, ""));
  app.add_option("--resource", options.resources,
                 "Append DIR to the framework-environment list Resource (repeatable)")
      ->type_name("DIR")
      ->allow_extra_args(false);
  app.add_option("--component", options.componentPath,
                 "The component library to load (default: the one installed with the tool)")
      ->type_name("PATH");
  app.add_flag("--strict", options.strict, "Count warnings as failures (exit status 1)");
  app.add_option("--max-diagnostics", options.maxDiagnostics,
                 "Show at most N diagnostics in the text form (default " +
                     std::to_string(kDefaultMaxDiagnostics) +
                     "; 0: all); given, it also limits the documents")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  static const struct {
    const char* name;
    bool enable;
    const char* help;
  } kSwitches[] = {
      {"--disable", false, "Switch the warnings of these codes off (repeatable)"},
      {"--enable", true, "Switch warnings of these codes on again (repeatable)"},
  };
  for (const auto& option : kSwitches) {
    // Taken in command-line order, so that the later of the two wins.
    app.add_option_function<std::vector<std::string>>(
           option.name,
           [&options, enable = option.enable](const std::vector<std::string>& codes) {
             for (const std::string& code : codes) {
               switchWarning(code, enable, options.disabledCodes);
             }
           },
           option.help)
        ->type_name("CODE[,CODE...]")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->trigger_on_parse();
  }
  std::string colour = "auto";
  app.add_option("--color", colour,
                 "Colour the diagnostics: auto (on a terminal, unless NO_COLOR is set), always "
                 "or never")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}));
  app.add_option("--stdin-filename", options.stdinFileName,
                 "The name of standard input, read for a FILE of - (or check -), in diagnostics, "
                 "titles and documents; for check it says the read (its file name starts with "
                 "RSM, DSC, SDC or NCC)")
      ->type_name("NAME");
  app.add_flag("--version", options.version,
               "Print the tool's name and the component's version and build, then exit");
  // Subcommands hand options they do not know to the application, so every
  // option is also accepted after the command word.
  app.fallthrough();
  app.require_subcommand(0, 1);
  // Usage errors quote the arguments: shown escaped, as the table form
  // shows texts, so that no argument can add a line or steer the terminal.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    const std::string plain = CLI::FailureMessage::simple(failed, error);
    const std::string_view what = error.what();
    std::string message;
    appendEscaped(message, what);
    // What the plain message adds after the error's text: the hint to --help.
    return message + (plain.compare(0, what.size(), what) == 0 ? plain.substr(what.size()) : "\n");
  });

  struct CommandWord {
    CLI::App* app;
    CLI::Option* argument;
    Command command;
    const Operation* operation;
  };
  std::vector<CommandWord> words;
  std::string argument;
  const auto addCommand = [&](const std::string& name, const std::string& help, Command command,
                              const Operation* operation) {
    CLI::App* sub = app.add_subcommand(name, help)->group("Commands");
    CLI::Option* option =
        operation != nullptr
            ? sub->add_option("FILE", options.files,
                              "The files to read, in order (- reads standard input); absent: one "
                              "read with an empty file name")
        : command == Command::kCheck
            ? sub->add_option("DIR", argument,
                              "The directory holding RSM.xml, DSC.xml, SDC.xml and NCC.xml (-: "
                              "standard input, for the read that --stdin-filename names)")
            : sub->add_option("KEY", argument,
                              "The key, compared exactly; absent: every key of \"?\"");
    words.push_back({sub, option->type_name(""), command, operation});
  };
  for (const Operation& operation : operations()) {
    addCommand(
        operation.command,
        std::string(operation.name) + " of each FILE (default: $" + operation.environmentKey + ")",
        Command::kRead, &operation);
  }
  addCommand("check", "All four reads over the files of DIR, one summary line each",
             Command::kCheck, nullptr);
  addCommand("info", "The component information of KEY (default: every key of \"?\")",
             Command::kInfo, nullptr);
  words.push_back({app.add_subcommand("lsp",
                                      "A language server (LSP 3.17) over standard input and "
                                      "output: the diagnostics of open RSM, DSC, SDC and NCC "
                                      "files as an editor's buffers hold them, their quick "
                                      "fixes, hover (what the readers make of a name: RSM "
                                      "placements, NCC limits and descriptions, DSC addresses "
                                      "as resolved) and completion of the names they know")
                       ->group("Commands"),
                   nullptr, Command::kLsp, nullptr});

  try {
    app.parse(argc, argv);
    if (const std::string error = unexpectedArgumentError(app, app.remaining(true));
        !error.empty()) {
      throw CLI::ExtrasError(error, CLI::ExitCodes::ExtrasError);
    }
    if (!options.version && app.get_subcommands().empty()) {
      throw CLI::RequiredError("A command (rsm, dsc, sdc, ncc, check, info or lsp)");
    }
    if (json && !format.empty() && format != "json") {
      throw CLI::ValidationError("--json", "asks for JSON, and --format for " + format);
    }
  } catch (const CLI::ParseError& error) {
    std::ostringstream help;
    if (app.exit(error, help, std::cerr) != 0) return kExitUsage;
    OutcomeWriter out;
    out.write(help.str());
    return out.status();
  }

  options.format = json || format == "json" ? OutputFormat::kJson
                   : format == "sarif"      ? OutputFormat::kSarif
                                            : OutputFormat::kText;
  options.colour = colour == "always"  ? ColourMode::kAlways
                   : colour == "never" ? ColourMode::kNever
                                       : ColourMode::kAuto;
  for (const CommandWord& word : words) {
    if (!word.app->parsed()) continue;
    options.command = word.command;
    options.operation = word.operation;
    if (word.argument != nullptr && word.argument->count() > 0) options.argument = argument;
  }
  if (const std::string error = standardInputError(options); !error.empty()) {
    app.exit(CLI::ValidationError(error), std::cout, std::cerr);
    return kExitUsage;
  }
  if (options.format == OutputFormat::kSarif && options.command == Command::kInfo) {
    app.exit(CLI::ValidationError("--format", "info has no SARIF form; --format=json prints it"),
             std::cout, std::cerr);
    return kExitUsage;
  }
  for (const std::string& setting : settings) {
    const auto eq = setting.find('=');
    options.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace QSK::Tools::DfwConfig
