#pragma once
// `squadrun save show` and `squadrun save reset`: let players and testers see and clear the
// progress kept in the default save file.
#include <ostream>

namespace app {

// Prints the file's path, then each entry as "key (type) = value". Returns the exit code.
int RunSaveShow(std::ostream& out);
// Removes every entry. Returns the exit code.
int RunSaveReset(std::ostream& out);

}  // namespace app
