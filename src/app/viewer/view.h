#pragma once
// `squadrun view SCENE|FILE`: any scene in a window with the inspector open, reloaded when one
// of its files changes (or on F5) through LiveScene; a file that fails shows its error over the
// last good scene.
#include <iosfwd>

#include "app/commands/window_command.h"

namespace app {

int RunView(const WindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
