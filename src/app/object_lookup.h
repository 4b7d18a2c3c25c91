#pragma once
// How the harness names objects: an id of the scene file, a path "Root/Child", or the name
// of the first active object in hierarchy order.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/refs.h"

namespace eng {
class World;
class Entity;
}  // namespace eng

namespace app {

eng::Entity* LookupObject(eng::World& world, const std::map<std::string, eng::EntityRef>& ids,
                          std::string_view name);

}  // namespace app
