#pragma once
// How the harness names objects:
//  - an id of the scene file, or an id followed by a path below it, "id/Child/Path";
//  - a path from a root object, "Root/Child";
//  - "Name#k", the k-th object of that name (from 1) in hierarchy order, inactive ones counted;
//  - a name: the first active object of that name in hierarchy order, else the first inactive one.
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

// Splits "Name#k" (k a whole number from 1); false when the text has no such ending.
bool SplitNameIndex(std::string_view text, std::string_view& name, size_t& k);

}  // namespace app
