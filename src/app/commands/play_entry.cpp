/*
 * Declares the options of the play command, for the window and for headless play alike, and passes
 * them to PlayGame. The parser fills one shared PlayOptions, which the returned run then reads.
 */
#include <climits>
#include <memory>

#include "app/commands/command_table.h"
#include "app/commands/play_command.h"
#include "app/commands/shared_options.h"

namespace app {
namespace {

CommandRun DeclarePlay(CLI::App& command, CommandContext& context) {
    // The options are bound to these fields and written during the parse, after this function has
    // returned. The run's copy of the pointer keeps them alive until then.
    auto play = std::make_shared<PlayOptions>();
    command.add_flag("--headless", play->headless, "play without a window (the autopilot plays)");
    AddSeedOption(command, play->seed);
    AddSecondsOption(command, play->seconds, "the window: close after this many seconds");
    AddContentOption(command, context);
    AddSaveOption(command, play->save, "the save file");
    command.add_option("--levels", play->levels, "headless: levels to play in a row")
        ->check(Whole(1, 100000));
    // The bound is INT_MAX because the field is an int; a larger number is refused during the
    // parse.
    command.add_option("--level", play->level, "store this level as the one to play first")
        ->check(Whole(1, INT_MAX));
    command
        .add_option("--max-seconds", play->maxSeconds,
                    "headless: game seconds before a level is lost by time")
        ->check(Seconds(kMaxCommandSeconds, "1000000"));
    AddSkillOption(command, play->skill);
    command.add_flag("--porcelain", play->porcelain, "headless: print one JSON line per level result only");
    command.add_flag("--mute", play->mute, "play no sound");
    command.add_flag("--measure", play->measure, "report the window's frame rate at the end");
    command.add_flag("--fps", play->showFps, "the window: show the frame rate on the HUD (F4 too)");
    command.add_flag("--autopilot", play->autopilot, "the window: the built-in player plays");
    AddSizeOption(command, play->width, play->height, "the window's size (default 540x960)");
    // Goes through a callback that turns the text into a path. It is called only when --input is
    // given, so otherwise the optional stays empty and no script is played.
    command.add_option_function<std::string>(
        "--input", [play](const std::string& text) { play->input = text; },
        "the window: an input script played along");
    return [play, &context](std::ostream& out, std::ostream& err) {
        // Taken over at run time, when the parse has settled which content folder applies.
        play->content = context.content;
        return PlayGame(*play, out, err);
    };
}

}  // namespace

CommandEntry PlayEntry() {
    return {"play", "play the stored level", DeclarePlay};
}

}  // namespace app
