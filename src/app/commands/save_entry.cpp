/*
 * Declares the `save` command with its `show` and `reset` subcommands. Parsing fills a shared
 * SaveLine, and the returned closure picks the save file and then runs the chosen subcommand,
 * returning its exit code.
 */
#include <iostream>
#include <memory>

#include "app/commands/command_table.h"
#include "app/commands/save_command.h"
#include "app/commands/shared_options.h"
#include "platform/persist/default_save.h"
#include "platform/persist/save_location.h"

namespace app {
namespace {

struct SaveLine {
    std::string path;
    CLI::App* show = nullptr;
    CLI::App* reset = nullptr;
};

CommandRun DeclareSave(CLI::App& command, CommandContext&) {
    auto line = std::make_shared<SaveLine>();
    command.require_subcommand(1);
    command.add_option("--save", line->path, "the save file");
    // `save show --save F` as well as `save --save F show`.
    line->show = command.add_subcommand("show", "print every stored value")->fallthrough();
    line->reset = command.add_subcommand("reset", "clear every stored value")->fallthrough();
    return [line](std::ostream& out, std::ostream&) {
        std::optional<std::filesystem::path> explicitPath;
        // An empty path counts as not given, so ResolveSavePath gets no explicit path.
        if (!line->path.empty()) explicitPath = line->path;
        // This has to come before either call below, because both get their file from
        // eng::DefaultSave().
        eng::SetDefaultSavePath(eng::ResolveSavePath(explicitPath, eng::SystemEnvironment()));
        if (*line->show) return RunSaveShow(out);
        if (*line->reset) return RunSaveReset(out);
        return 2;
    };
}

}  // namespace

CommandEntry SaveEntry() {
    return {"save", "see or clear the stored progress", DeclareSave};
}

}  // namespace app
