/*
 * Declares the `view` command, which opens one scene in a window. Parsing fills a shared set of
 * window options, and the returned closure completes them and passes them to the installed window
 * entry.
 */
#include <memory>
#include <ostream>

#include "app/commands/command_table.h"
#include "app/commands/shared_options.h"
#include "app/commands/window_command.h"

namespace app {
namespace {

CommandRun DeclareView(CLI::App& command, CommandContext& context) {
    auto view = std::make_shared<WindowOptions>();
    view->mode = WindowMode::View;
    command.add_option("scene", view->scene, "a build-listed scene name or a scene file")->required();
    AddSeedOption(command, view->seed);
    AddSaveOption(command, view->save, "the save file (default: a fresh temporary one)");
    AddSizeOption(command, view->width, view->height, "the window's size (default 540x960)");
    AddContentOption(command, context);
    AddSecondsOption(command, view->seconds, "close after this many seconds");
    return [view, &context](std::ostream& out, std::ostream& err) {
        // Read here and not at declaration, because the command line is parsed in between.
        view->content = context.content;
        // Tested before the window is started, so that a machine without a display gets a plain
        // message and status 2.
        if (!HasDisplay()) {
            err << "error: no display to open the view on (DISPLAY and WAYLAND_DISPLAY are unset)\n";
            return 2;
        }
        return RunWindow(*view, out, err);
    };
}

}  // namespace

CommandEntry ViewEntry() {
    return {"view", "open any scene in a window with the inspector; it reloads as its files change",
            DeclareView};
}

}  // namespace app
