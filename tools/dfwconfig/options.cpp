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
  // CLI11 takes a returned text as the error and an empty one as approval. "A" has no "=" and "=1"
  // has it at 0, so both are refused; "A=" passes and gives an empty value.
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
    // get_lnames() returns names without dashes. They are put back so that the distance to a typed
    // "--jsn" counts only real differences.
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

namespace {

// The words of the commands that are not reads.
constexpr std::string_view kOtherCommands[] = {"check", "info", "lsp"};

bool isCommandWord(std::string_view word) {
  return findOperation(word) != nullptr ||
         std::find(std::begin(kOtherCommands), std::end(kOtherCommands), word) !=
             std::end(kOtherCommands);
}

// The words that a command line names: its command and its options. Only
// these need definitions to parse it, when no other argument could have been
// taken as one of the others.
struct NamedWords {
  std::string_view command;
  std::vector<std::string_view> options;  // "--set", "-q"

  bool names(std::string_view option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
  }
};

// The command and options that the arguments name; nullopt when they name
// no command word or several (one may be a FILE, DIR, KEY or an option's
// value), or give short options together ("-qh").
std::optional<NamedWords> namedWords(int argc, const char* const* argv) {
  NamedWords named;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (isCommandWord(word)) {
      if (!named.command.empty()) return std::nullopt;
      named.command = word;
    } else if (word.starts_with("--")) {
      named.options.push_back(word.substr(0, word.find('=')));
    } else if (word.size() > 2 && word[0] == '-') {
      return std::nullopt;
    } else if (word.size() == 2 && word[0] == '-') {
      named.options.push_back(word);
    }
  }
  if (named.command.empty()) return std::nullopt;
  return named;
}

// The tool's command line as CLI11 definitions, bound to the ToolOptions they
// fill. Built with every command and option, or, given `only`, with the
// command and the options it names (then without the help text's footer).
class CommandLine {
 public:
  CommandLine(ToolOptions& options, const NamedWords* only);

  // Parses the arguments into the options. Throws CLI::ParseError on bad
  // usage and for --help; the options are then partly filled.
  void parse(int argc, const char* const* argv);
  // Reports `error` as parseOptions does and returns the exit status.
  int report(const CLI::ParseError& error);
  // Completes the options after a parse; an exit status when the command
  // line is still bad usage (reported), otherwise nullopt.
  std::optional<int> finish();

 private:
  // The subcommand of one command word, with the positional argument it
  // takes (null for lsp).
  struct CommandWord {
    CLI::App* app;
    CLI::Option* argument;
    Command command;
    const Operation* operation;
  };

  // Whether the option of `names` ("-q,--quiet") is to be defined.
  bool wanted(std::string_view names) const;
  void defineOptions();
  void defineCommands();
  void addCommand(const std::string& name, const std::string& help, Command command,
                  const Operation* operation);

  ToolOptions& options_;
  const NamedWords* only_;
  CLI::App app_{kDescription, "dfwconfig"};
  std::vector<CommandWord> words_;
  std::vector<std::string> settings_;
  bool json_ = false;
  std::string format_;
  std::string colour_ = "auto";
  std::string argument_;
};

CommandLine::CommandLine(ToolOptions& options, const NamedWords* only)
    : options_(options), only_(only) {
  app_.get_formatter()->label("SUBCOMMAND", "COMMAND");
  if (only_ == nullptr) app_.footer(helpFooter());
  // "/x" is a path, never an option, on every system.
  app_.allow_windows_style_options(false);
  // Unknown arguments are collected, so that the error can suggest what was
  // meant; subcommands inherit this.
  app_.allow_extras();
  defineOptions();
  // Subcommands hand options they do not know to the application, so every
  // option is also accepted after the command word.
  app_.fallthrough();
  app_.require_subcommand(0, 1);
  // Usage errors quote the arguments: shown escaped, as the table form shows
  // texts, so that no argument can add a line or steer the terminal.
  app_.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    const std::string plain = CLI::FailureMessage::simple(failed, error);
    const std::string_view what = error.what();
    std::string message;
    appendEscaped(message, what);
    // What the plain message adds after the error's text: the hint to --help.
    return message + (plain.compare(0, what.size(), what) == 0 ? plain.substr(what.size()) : "\n");
  });
  defineCommands();
}

bool CommandLine::wanted(std::string_view names) const {
  if (only_ == nullptr) return true;
  for (std::size_t start = 0; start <= names.size();) {
    const std::size_t comma = std::min(names.find(',', start), names.size());
    if (only_->names(names.substr(start, comma - start))) return true;
    start = comma + 1;
  }
  return false;
}

void CommandLine::defineOptions() {
  ToolOptions& options = options_;
  if (wanted("--json")) {
    app_.add_flag("--json", json_, "Print the outcome as one JSON document (--format=json)");
  }
  if (wanted("--format")) {
    app_.add_option("--format", format_,
                    "text: tables and diagnostics on standard error (the default); json: one JSON "
                    "document; sarif: a SARIF 2.1.0 log of the diagnostics")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json", "sarif"}));
  }
  if (wanted("-q,--quiet")) {
    app_.add_flag("-q,--quiet", options.quiet,
                  "Print no outcome; only the component's own output and the exit status remain");
  }
  if (wanted("--set")) {
    app_.add_option("--set", settings_, "Set a framework-environment entry (repeatable)")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false)
        ->check(CLI::Validator(checkSetting, ""));
  }
  if (wanted("--resource")) {
    app_.add_option("--resource", options.resources,
                    "Append DIR to the framework-environment list Resource (repeatable)")
        ->type_name("DIR")
        ->allow_extra_args(false);
  }
  if (wanted("--component")) {
    app_.add_option("--component", options.componentPath,
                    "The component library to load (default: the one installed with the tool)")
        ->type_name("PATH");
  }
  if (wanted("--strict")) {
    app_.add_flag("--strict", options.strict, "Count warnings as failures (exit status 1)");
  }
  if (wanted("--max-diagnostics")) {
    app_.add_option("--max-diagnostics", options.maxDiagnostics,
                    "Show at most N diagnostics in the text form (default " +
                        std::to_string(kDefaultMaxDiagnostics) +
                        "; 0: all); given, it also limits the documents")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
  }
  static const struct {
    const char* name;
    bool enable;
    const char* help;
  } kSwitches[] = {
      {"--disable", false, "Switch the warnings of these codes off (repeatable)"},
      {"--enable", true, "Switch warnings of these codes on again (repeatable)"},
  };
  for (const auto& option : kSwitches) {
    if (!wanted(option.name)) continue;
    // Taken in command-line order, so that the later of the two wins.
    app_.add_option_function<std::vector<std::string>>(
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
  if (wanted("--color")) {
    app_.add_option("--color", colour_,
                    "Colour the diagnostics: auto (on a terminal, unless NO_COLOR is set), always "
                    "or never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
  }
  if (wanted("--stdin-filename")) {
    app_.add_option("--stdin-filename", options.stdinFileName,
                    "The name of standard input, read for a FILE of - (or check -), in "
                    "diagnostics, titles and documents; for check it says the read (its file name "
                    "starts with RSM, DSC, SDC or NCC)")
        ->type_name("NAME");
  }
  if (wanted("--version")) {
    app_.add_flag("--version", options.version,
                  "Print the tool's name and the component's version and build, then exit");
  }
}

void CommandLine::addCommand(const std::string& name, const std::string& help, Command command,
                             const Operation* operation) {
  CLI::App* sub = app_.add_subcommand(name, help)->group("Commands");
  CLI::Option* option = nullptr;
  if (operation != nullptr) {
    option = sub->add_option("FILE", options_.files,
                             "The files to read, in order (- reads standard input); absent: one "
                             "read with an empty file name");
  } else if (command == Command::kCheck) {
    option = sub->add_option("DIR", argument_,
                             "The directory holding RSM.xml, DSC.xml, SDC.xml and NCC.xml (-: "
                             "standard input, for the read that --stdin-filename names)");
  } else if (command == Command::kInfo) {
    option =
        sub->add_option("KEY", argument_, "The key, compared exactly; absent: every key of \"?\"");
  }
  words_.push_back({sub, option != nullptr ? option->type_name("") : nullptr, command, operation});
}

void CommandLine::defineCommands() {
  const auto wanted = [this](std::string_view name) {
    return only_ == nullptr || name == only_->command;
  };
  for (const Operation& operation : operations()) {
    if (!wanted(operation.command)) continue;
    addCommand(
        operation.command,
        std::string(operation.name) + " of each FILE (default: $" + operation.environmentKey + ")",
        Command::kRead, &operation);
  }
  if (wanted("check")) {
    addCommand("check", "All four reads over the files of DIR, one summary line each",
               Command::kCheck, nullptr);
  }
  if (wanted("info")) {
    addCommand("info", "The component information of KEY (default: every key of \"?\")",
               Command::kInfo, nullptr);
  }
  if (wanted("lsp")) {
    addCommand("lsp",
               "A language server (LSP 3.17) over standard input and output: the diagnostics of "
               "open RSM, DSC, SDC and NCC files as an editor's buffers hold them, their quick "
               "fixes, hover (what the readers make of a name: RSM placements, NCC limits and "
               "descriptions, DSC addresses as resolved) and completion of the names they know",
               Command::kLsp, nullptr);
  }
}

void CommandLine::parse(int argc, const char* const* argv) {
  app_.parse(argc, argv);
  if (const std::string error = unexpectedArgumentError(app_, app_.remaining(true));
      !error.empty()) {
    throw CLI::ExtrasError(error, CLI::ExitCodes::ExtrasError);
  }
  if (!options_.version && app_.get_subcommands().empty()) {
    throw CLI::RequiredError("A command (rsm, dsc, sdc, ncc, check, info or lsp)");
  }
  if (json_ && !format_.empty() && format_ != "json") {
    throw CLI::ValidationError("--json", "asks for JSON, and --format for " + format_);
  }
}

int CommandLine::report(const CLI::ParseError& error) {
  std::ostringstream help;
  if (app_.exit(error, help, std::cerr) != 0) return kExitUsage;
  OutcomeWriter out;
  out.write(help.str());
  return out.status();
}

std::optional<int> CommandLine::finish() {
  options_.format = json_ || format_ == "json" ? OutputFormat::kJson
                    : format_ == "sarif"       ? OutputFormat::kSarif
                                               : OutputFormat::kText;
  options_.colour = colour_ == "always"  ? ColourMode::kAlways
                    : colour_ == "never" ? ColourMode::kNever
                                         : ColourMode::kAuto;
  for (const CommandWord& word : words_) {
    if (!word.app->parsed()) continue;
    options_.command = word.command;
    options_.operation = word.operation;
    if (word.argument != nullptr && word.argument->count() > 0) options_.argument = argument_;
  }
  if (const std::string error = standardInputError(options_); !error.empty()) {
    return report(CLI::ValidationError(error));
  }
  if (options_.format == OutputFormat::kSarif && options_.command == Command::kInfo) {
    return report(
        CLI::ValidationError("--format", "info has no SARIF form; --format=json prints it"));
  }
  for (const std::string& setting : settings_) {
    const auto eq = setting.find('=');
    options_.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> parseOptions(int argc, const char* const* argv, ToolOptions& options) {
  // CLI11 builds an object for every command and option defined, and that is
  // most of a short run's parse (dfwconfig --quiet ncc FILE: 0.43M of 3.49M
  // instructions with every command and option). A command line that names
  // one command is first parsed with definitions of that command and of the
  // options it names alone. It parses the same: no other argument could have
  // been taken as a command or an option. Whatever does not parse there
  // (--help among them) is parsed again with every definition, so that help,
  // errors and suggestions are those of the whole tool.
  if (const std::optional<NamedWords> named = namedWords(argc, argv)) {
    ToolOptions parsed;
    CommandLine line(parsed, &*named);
    bool parsedAlone = true;
    try {
      line.parse(argc, argv);
    } catch (const CLI::ParseError&) {
      parsedAlone = false;
    }
    if (parsedAlone) {
      const std::optional<int> status = line.finish();
      options = std::move(parsed);
      return status;
    }
  }
  CommandLine line(options, nullptr);
  try {
    line.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return line.report(error);
  }
  return line.finish();
}

}  // namespace QSK::Tools::DfwConfig
