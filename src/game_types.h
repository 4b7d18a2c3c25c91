#pragma once
// The explicit list of the game's component types.
namespace eng {
class TypeRegistry;
}

namespace game {

// Registers every game component type that scene files may name.
void RegisterGameTypes(eng::TypeRegistry& registry);

}  // namespace game
