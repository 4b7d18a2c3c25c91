/*
 * Declares the `shot` command, which renders one frame of a scene to a PNG. As the options are
 * parsed they fill one WindowOptions in Shot mode, and the returned closure adds the content
 * folder and passes it to RunWindow. The scene and --out are required, so parsing fails before the
 * closure runs if either is absent.
 */
#include <memory>

#include "app/commands/command_table.h"
#include "app/commands/run_command.h"
#include "app/commands/shared_options.h"
#include "app/commands/window_command.h"

namespace app {
namespace {

CommandRun DeclareShot(CLI::App& command, CommandContext& context) {
    // Shared rather than local: several options below hold references into this object, and they
    // are written during parsing, after this function has returned.
    auto shot = std::make_shared<WindowOptions>();
    shot->mode = WindowMode::Shot;
    command.add_option("scene", shot->scene, "a build-listed scene name or a scene file")->required();
    command.add_option("--frames", shot->frames, "the frame to render (1 = the first)")
        ->check(Whole(1, kMaxRunFrames));
    command.add_option("--dt", shot->dt, "real frame time in seconds")->check(Seconds(1.0, "1"));
    AddSeedOption(command, shot->seed);
    command.add_option_function<std::string>(
        "--input", [shot](const std::string& text) { shot->input = text; }, "an input script");
    command.add_flag("--autopilot", shot->autopilot, "the built-in player plays");
    AddSkillOption(command, shot->skill);
    command.add_flag("--fps", shot->showFps, "show the frame rate on the HUD");
    AddSaveOption(command, shot->save, "the save file (default: a fresh temporary one)");
    command
        .add_option_function<std::string>(
            "--out", [shot](const std::string& text) { shot->out = text; }, "the PNG to write")
        ->required();
    AddSizeOption(command, shot->width, shot->height, "the picture's size (default 540x960)");
    AddContentOption(command, context);
    return [shot, &context](std::ostream& out, std::ostream& err) {
        // The folder is read only now, as context.content may change while the command line is
        // parsed.
        shot->content = context.content;
        return RunWindow(*shot, out, err);
    };
}

}  // namespace

CommandEntry ShotEntry() {
    return {"shot", "render one frame of a scene to a PNG, without a display", DeclareShot};
}

}  // namespace app
