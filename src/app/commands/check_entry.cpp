/*
 * Declares the arguments of the check command and passes them to RunCheck. The options are shared
 * with the returned run, which keeps them alive after DeclareCheck has returned.
 */
#include <memory>

#include "app/commands/check_command.h"
#include "app/commands/command_table.h"
#include "app/commands/shared_options.h"

namespace app {
namespace {

CommandRun DeclareCheck(CLI::App& command, CommandContext& context) {
    auto check = std::make_shared<CheckOptions>();
    command.add_option("scene", check->scenes,
                       "build-listed scene names or scene files (default: all listed)");
    AddContentOption(command, context);
    return [check, &context](std::ostream& out, std::ostream& err) {
        // Copied when the command runs, since the parse may still change the folder after the
        // declaration.
        check->content = context.content;
        return RunCheck(*check, out, err);
    };
}

}  // namespace

CommandEntry CheckEntry() {
    return {"check", "check scenes for what the game needs of its content", DeclareCheck};
}

}  // namespace app
