#pragma once
// The command line as a table: each command declares its name, help, options and run in a file of
// its own (*_entry.cpp); cli.cpp only builds the parser from the table and runs the one named.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

// Values every command shares, filled by the parse before any command runs.
struct CommandContext {
    std::string content;  // the content folder (global --content or the command's own)
};

// Runs a command once the line has parsed, with the values its options were given.
using CommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

struct CommandEntry {
    const char* name;
    const char* help;
    // Declares the command's options (and sub-commands) on `command`; the returned run reads them.
    CommandRun (*declare)(CLI::App& command, CommandContext& context);
};

// Every command, in the order the help lists them.
const std::vector<CommandEntry>& Commands();

CommandEntry RunEntry();
CommandEntry PlayEntry();
CommandEntry BalanceEntry();
CommandEntry SandboxEntry();
CommandEntry ShotEntry();
CommandEntry ViewEntry();
CommandEntry SaveEntry();
CommandEntry CheckEntry();
CommandEntry TypesEntry();

}  // namespace app
