/*
 * Declares the options of the run command and passes them to RunScene once the line has parsed.
 * The parser and the returned run share one RunOptions.
 */
#include <memory>

#include "app/commands/command_table.h"
#include "app/commands/run_command.h"
#include "app/commands/shared_options.h"

namespace app {
namespace {

CommandRun DeclareRun(CLI::App& command, CommandContext& context) {
    auto run = std::make_shared<RunOptions>();
    command.add_option("scene", run->scene, "a build-listed scene name or a scene file")->required();
    // The option is kept in a variable so that --seconds can name it as its opposite below.
    auto* frames =
        command.add_option("--frames", run->frames, "how many frames to run")->check(Whole(1, kMaxRunFrames));
    // Giving both lengths is a parse error here; RunScene tests for it again for callers that do
    // not come through the parser.
    AddSecondsOption(command, run->seconds, "how many seconds of real time to run")->excludes(frames);
    command.add_option("--dt", run->dt, "real frame time in seconds")->check(Seconds(1.0, "1"));
    AddSeedOption(command, run->seed);
    command.add_option_function<std::string>(
        "--input", [run](const std::string& text) { run->input = text; }, "an input script");
    command.add_option("--watch", run->watches, "a value to report, OBJECT:FIELD (repeatable)");
    // The lower bound matters: RunScene takes the frame number modulo this value, so 0 would
    // divide by zero. With 3, the watches are reported at frames 3, 6, 9 and so on.
    command.add_option("--every", run->every, "report watches every K frames")
        ->check(Whole(1, kMaxRunFrames));
    AddSaveOption(command, run->save, "the save file (default: a fresh temporary one)");
    command.add_flag("--autopilot", run->autopilot, "the built-in player plays");
    AddSkillOption(command, run->skill);
    AddContentOption(command, context);
    return [run, &context](std::ostream& out, std::ostream& err) {
        run->content = context.content;
        return RunScene(*run, out, err);
    };
}

}  // namespace

CommandEntry RunEntry() {
    return {"run", "run a scene headless and write JSON lines", DeclareRun};
}

}  // namespace app
