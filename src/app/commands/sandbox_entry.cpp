/*
 * Declares the `sandbox` command, which opens the Sandbox scene in a window. Declaring it binds
 * the options to one WindowOptions; the returned closure runs later and passes that same object to
 * RunWindow. The bindings are references, so the closure's shared pointer is what keeps their
 * target alive once DeclareSandbox has returned.
 */
#include <memory>
#include <ostream>

#include "app/commands/command_table.h"
#include "app/commands/shared_options.h"
#include "app/commands/window_command.h"

namespace app {
namespace {

CommandRun DeclareSandbox(CLI::App& command, CommandContext& context) {
    auto sandbox = std::make_shared<WindowOptions>();
    sandbox->mode = WindowMode::Sandbox;
    sandbox->scene = "Sandbox";
    AddSeedOption(command, sandbox->seed);
    AddSecondsOption(command, sandbox->seconds, "close after this many seconds");
    command.add_flag("--mute", sandbox->mute, "play no sound");
    command.add_flag("--measure", sandbox->measure, "report the window's frame rate at the end");
    AddSizeOption(command, sandbox->width, sandbox->height, "the window's size (default 960x540)");
    AddContentOption(command, context);
    return [sandbox, &context](std::ostream& out, std::ostream& err) {
        // Copied when the command runs: during declaration --content has not been parsed yet.
        sandbox->content = context.content;
        if (!HasDisplay()) {
            err << "error: no display to open the sandbox on (DISPLAY and WAYLAND_DISPLAY are unset)\n";
            return 2;
        }
        return RunWindow(*sandbox, out, err);
    };
}

}  // namespace

CommandEntry SandboxEntry() {
    return {"sandbox", "open the strategy sandbox in a window", DeclareSandbox};
}

}  // namespace app
