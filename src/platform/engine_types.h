#pragma once
// The explicit list of the engine's component types and frame-loop services.
namespace eng {

class TypeRegistry;
class World;

// Registers every engine component type that scene files may name.
void RegisterEngineTypes(TypeRegistry& registry);
// Adds the engine's services (physics, UI, cameras...) to a new world.
void InstallEngineSystems(World& world);

}  // namespace eng
