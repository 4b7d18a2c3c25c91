/*
 * Keeps the commands in one static table, built on the first call and handed out by reference.
 * Dispatch adds the subcommands in this order.
 */
#include "app/commands/command_table.h"

namespace app {

const std::vector<CommandEntry>& Commands() {
    static const std::vector<CommandEntry> table = {RunEntry(),     PlayEntry(),  BalanceEntry(),
                                                    SandboxEntry(), ShotEntry(),  ViewEntry(),
                                                    SaveEntry(),    CheckEntry(), TypesEntry()};
    return table;
}

}  // namespace app
