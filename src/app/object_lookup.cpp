/*
 * Resolves an object name by falling through three readings: an id whose reference still yields an
 * entity, a path if there is a slash, then the whole text as a name.
 */
#include "app/object_lookup.h"

#include "platform/core/world.h"

namespace app {

eng::Entity* LookupObject(eng::World& world, const std::map<std::string, eng::EntityRef>& ids,
                          std::string_view name) {
    if (auto it = ids.find(std::string(name)); it != ids.end())
        if (eng::Entity* e = it->second.Get()) return e;
    if (name.find('/') != std::string_view::npos)
        if (eng::Entity* e = world.FindPath(name)) return e;
    return world.FindByName(name);
}

}  // namespace app
