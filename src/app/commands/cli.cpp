/*
 * Builds a CLI11 parser from the command table, parses the line and runs the command it names.
 * Both entry points go through Dispatch and differ only in whether the command is run after a good
 * parse. Each declared command leaves a run function, kept beside its parser until the parse has
 * shown which one was chosen.
 */
#include "app/commands/cli.h"

#include <iostream>
#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

#include "app/commands/command_table.h"
#include "app/commands/shared_options.h"
#include "app/host/host.h"

namespace app {
namespace {

std::string CommandList() {
    std::string list;
    for (const CommandEntry& entry : Commands()) {
        if (!list.empty()) list += ", ";
        list += entry.name;
    }
    return list;
}

bool IsCommand(std::string_view word) {
    for (const CommandEntry& entry : Commands())
        if (word == entry.name) return true;
    return false;
}

// The first word that is not an option (or the value of the global --content) names the command.
std::optional<std::string> CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--content") {
            // Skips the option's value, so that in "--content data play" the command is "play" and
            // not "data". The form "--content=data" is a single word and falls under the dash test
            // below.
            ++i;
            continue;
        }
        if (arg.starts_with("-")) continue;
        return std::string(arg);
    }
    return std::nullopt;
}

int Dispatch(int argc, char** argv, bool runIt) {
    RegisterAllTypes();
    CLI::App cli{"squadrun: a runner-shooter and a strategy sandbox on an engine of its own"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("squadrun ") + SQUADRUN_VERSION);
    CommandContext context;
    context.content = DefaultContentDir().string();
    AddContentOption(cli, context);

    std::vector<std::pair<CLI::App*, CommandRun>> commands;
    for (const CommandEntry& entry : Commands()) {
        CLI::App* command = cli.add_subcommand(entry.name, entry.help);
        commands.emplace_back(command, entry.declare(*command, context));
    }

    // Tested before the parse so that a mistyped command is answered with the list of commands. A
    // line with no command word goes on to the parser, which handles --help and --version and
    // demands a subcommand.
    if (std::optional<std::string> word = CommandWord(argc, argv); word && !IsCommand(*word)) {
        std::cerr << "error: unknown command '" << *word << "'; the commands are: " << CommandList()
                  << " (squadrun --help tells more)\n";
        return 2;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, the version or the error. Help and version give 0; the library's
        // various error codes all become 2.
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!runIt) return 0;
    // A CLI::App converts to true once the parse has met its subcommand.
    for (auto& [command, run] : commands)
        if (*command) return run(std::cout, std::cerr);
    return 2;
}

}  // namespace

int Main(int argc, char** argv) {
    return Dispatch(argc, argv, true);
}

int CheckCommandLine(int argc, char** argv) {
    return Dispatch(argc, argv, false);
}

}  // namespace app
