#include "game_types.h"

#include "platform/reflect.h"

namespace game {

void RegisterGameTypes(eng::TypeRegistry& /*registry*/) {}

}  // namespace game
