#include "platform/engine_types.h"

#include "platform/camera.h"
#include "platform/world.h"

namespace eng {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<Camera>();
}

void InstallEngineSystems(World& /*world*/) {}

}  // namespace eng
