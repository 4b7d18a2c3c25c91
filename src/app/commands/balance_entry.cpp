/*
 * Turns the parsed balance command line into a call to the code that does the work. Declaring the
 * command binds its options to one shared BalanceLine, and the function it returns reads those
 * fields after CLI11 has parsed the arguments. That function passes the merge fields to
 * RunBalanceMerge, or checks the shard and level range and passes the rest to RunBalance.
 */
#include <unistd.h>

#include <memory>

#include "app/commands/balance_command.h"
#include "app/commands/balance_shards.h"
#include "app/commands/command_table.h"
#include "app/commands/shared_options.h"

namespace app {
namespace {

struct BalanceLine {
    BalanceOptions balance;
    std::string levels = "1-5";
    std::optional<std::string> json, shard;
    MergeOptions merge;
    std::vector<std::string> parts;
    // Separate from json and target above because the subcommand declares its own --json and
    // --target.
    std::optional<std::string> mergeJson, target, mergeTarget;
    CLI::App* mergeCommand = nullptr;
};

int RunBalanceLine(BalanceLine& line, const CommandContext& context, std::ostream& out, std::ostream& err) {
    // A CLI::App converts to true when it was parsed, so this branch is taken only if merge was
    // given; the balance options are then ignored.
    if (*line.mergeCommand) {
        line.merge.parts.assign(line.parts.begin(), line.parts.end());
        if (line.mergeJson) line.merge.json = *line.mergeJson;
        if (line.mergeTarget) line.merge.target = *line.mergeTarget;
        return RunBalanceMerge(line.merge, out, err);
    }
    BalanceOptions& balance = line.balance;
    std::string error;
    if (line.shard) {
        balance.shard.emplace();
        if (!ParseShard(*line.shard, *balance.shard, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
    }
    // Tests stderr, not stdout, so sending the table to a file or pipe does not change this.
    balance.terminal = ::isatty(STDERR_FILENO);
    if (!ParseLevelRange(line.levels, balance.firstLevel, balance.lastLevel, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    balance.content = context.content;
    if (line.json) balance.json = *line.json;
    if (line.target) balance.target = *line.target;
    return RunBalance(balance, out, err);
}

CommandRun DeclareBalance(CLI::App& command, CommandContext& context) {
    // CLI11 keeps references to these fields, so they must outlive this function: the returned
    // lambda holds a copy of the pointer. The context is captured by reference and must outlive
    // the lambda too.
    auto line = std::make_shared<BalanceLine>();
    command.add_option("--levels", line->levels, "the levels, N or A-B (default 1-5)");
    // balance checks its own numbers, with messages that give the ranges plainly.
    command.add_option("--runs", line->balance.runs, "runs per level (default 20)");
    command.add_option("--jobs", line->balance.jobs, "runs at once (default 2)");
    command.add_option("--json", line->json, "also write the table as JSON to FILE (with --shard: the part)");
    command.add_option("--max-seconds", line->balance.maxSeconds,
                       "game seconds before a run is lost by time");
    command.add_option("--wall-seconds", line->balance.wallSeconds,
                       "real seconds before a run is stopped and counted as such (default 600)");
    AddContentOption(command, context);
    AddSkillOption(command, line->balance.skill);
    command.add_option("--target", line->target,
                       "compare each level's win rate with a target file; exit 1 when one is outside");
    command.add_option("--shard", line->shard, "only the K-th of N shares of the runs, as a part (K/N)");
    line->mergeCommand =
        command.add_subcommand("merge", "the table of the parts that balance --shard wrote, as one balance");
    line->mergeCommand->add_option("parts", line->parts, "the part files")->required();
    line->mergeCommand->add_option("--json", line->mergeJson, "also write the table as JSON to FILE");
    line->mergeCommand->add_option(
        "--target", line->mergeTarget,
        "compare each level's win rate with a target file; exit 1 when one is outside");
    return [line, &context](std::ostream& out, std::ostream& err) {
        return RunBalanceLine(*line, context, out, err);
    };
}

}  // namespace

CommandEntry BalanceEntry() {
    return {"balance", "many autopilot runs per level, in parallel, as a table", DeclareBalance};
}

}  // namespace app
