/*
 * Chooses between a window and headless play, and copies the options into the structure that side
 * takes. Options meant for the other side are dropped without a message.
 */
#include "app/commands/play_command.h"

#include <iostream>

#include "app/commands/window_command.h"
#include "app/play/headless_play.h"

namespace app {

int PlayGame(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    // The headless flag is tested first, so with it set the display is not looked for. Lacking a
    // display or a window entry leads to headless play, not to an error.
    if (!o.headless && HasDisplay() && GetWindowEntry()) {
        WindowOptions w;
        w.mode = WindowMode::Play;
        w.seed = o.seed;
        w.save = o.save;
        w.content = o.content;
        w.mute = o.mute;
        w.measure = o.measure;
        w.showFps = o.showFps;
        w.width = o.width;
        w.height = o.height;
        w.input = o.input;
        w.autopilot = o.autopilot;
        w.skill = o.skill;
        w.seconds = o.seconds;
        w.level = o.level;
        return RunWindow(w, out, err);
    }
    HeadlessPlayOptions h;
    h.seed = o.seed;
    h.levels = o.levels;
    h.level = o.level;
    h.save = o.save;
    h.content = o.content;
    h.maxSeconds = o.maxSeconds;
    h.porcelain = o.porcelain;
    h.skill = SkillOf(o.skill);
    return PlayHeadless(h, out, err);
}

}  // namespace app
