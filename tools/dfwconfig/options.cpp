#include "tools/dfwconfig/options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/dfwconfig/exit_status.h"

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
      "check DIR reads DIR/RSM.xml, DIR/DSC.xml, DIR/SDC.xml and DIR/NCC.xml where they "
      "exist and passes an empty file name otherwise (without DIR: always).\n"
      "Options are also accepted after the command word.\n"
      "\n"
      "Framework environment (--set and --resource win over the process environment):\n";
  for (const Operation& operation : operations()) {
    footer += "  " + std::string(operation.environmentKey) + "   the file of " + operation.command +
              " without FILE\n";
  }
  // Two blanks at least between a name and its text, which is where
  // help2man (the manual page) divides them.
  footer +=
      "  Resource               directories searched for relative file names (':' between "
      "them)\n"
      "  QSKConfigMaxFileBytes  the configuration manager's file-size limit in bytes\n"
      "\n"
      "Process environment, read by the component and never changed by dfwconfig:\n"
      "  DEBUG_REMOTEBRIDGE     trace categories and formats, ':' between them (e.g. "
      "nr:qa:Nf:Np); trace lines and dumps go to standard output before the outcome\n"
      "  QSK_REMOTING_MODE      single_node (default) or multi_nodes\n"
      "  PREFERRED_ADDR         the local address to use when the host has several\n"
      "\n"
      "Exit status:\n"
      "  0  every read returned status 0\n"
      "  1  a read returned a failure (the outcome is still printed)\n"
      "  2  bad usage\n"
      "  3  the component or the framework could not be loaded, or a read raised an "
      "exception (its text on standard error)\n";
  return footer;
}

// A --set value must name a key before its first "=".
std::string checkSetting(const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return "expected KEY=VALUE, got \"" + text + "\"";
  return {};
}

}  // namespace

std::optional<int> parseOptions(int argc, const char* const* argv, ToolOptions& options) {
  CLI::App app(kDescription, "dfwconfig");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.footer(helpFooter());

  std::vector<std::string> settings;
  app.add_flag("--json", options.json, "Print the outcome as one JSON document");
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
                 "The component library to load (default: the one beside the tool)")
      ->type_name("PATH");
  app.add_flag("--version", options.version,
               "Print the tool's name and the component's version and build, then exit");
  // Subcommands hand options they do not know to the application, so every
  // option is also accepted after the command word.
  app.fallthrough();
  app.require_subcommand(0, 1);

  struct CommandWord {
    CLI::App* app;
    CLI::Option* argument;
    Command command;
    const Operation* operation;
  };
  std::vector<CommandWord> words;
  std::string argument;
  const auto addCommand = [&](const std::string& name, const std::string& help,
                              const char* argumentName, const std::string& argumentHelp,
                              Command command, const Operation* operation) {
    CLI::App* sub = app.add_subcommand(name, help)->group("Commands");
    CLI::Option* option = sub->add_option(argumentName, argument, argumentHelp)->type_name("");
    words.push_back({sub, option, command, operation});
  };
  for (const Operation& operation : operations()) {
    addCommand(
        operation.command,
        std::string(operation.name) + " of FILE (default: $" + operation.environmentKey + ")",
        "FILE", "The file to read; absent: an empty file name", Command::kRead, &operation);
  }
  addCommand("check", "All four reads over the files of DIR, one summary line each", "DIR",
             "The directory holding RSM.xml, DSC.xml, SDC.xml and NCC.xml", Command::kCheck,
             nullptr);
  addCommand("info", "The component information of KEY (default: every key of \"?\")", "KEY",
             "The key, compared exactly; absent: every key of \"?\"", Command::kInfo, nullptr);

  try {
    app.parse(argc, argv);
    if (!options.version && app.get_subcommands().empty()) {
      throw CLI::RequiredError("A command (rsm, dsc, sdc, ncc, check or info)");
    }
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, std::cout, std::cerr);
    return status == 0 ? kExitSuccess : kExitUsage;
  }

  for (const CommandWord& word : words) {
    if (!word.app->parsed()) continue;
    options.command = word.command;
    options.operation = word.operation;
    if (word.argument->count() > 0) options.argument = argument;
  }
  for (const std::string& setting : settings) {
    const auto eq = setting.find('=');
    options.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace QSK::Tools::DfwConfig
