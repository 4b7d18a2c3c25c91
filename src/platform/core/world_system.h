#pragma once
// A service that plugs into the frame loop at fixed points (physics, UI, cameras...).
#include <vector>

namespace eng {

class World;
class Entity;

class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    // Step 2: the physics step over the game frame time (not called while it is 0).
    virtual void PhysicsStep(float /*dt*/) {}
    // Just before the per-frame steps (after physics): e.g. UI pointer handling.
    virtual void BeforeFrame() {}
    // After the after-all-per-frame steps: e.g. the main camera following virtual cameras.
    virtual void AfterLateFrame() {}
    // An object left the hierarchy (deactivated or destroyed).
    virtual void OnEntityDeactivated(Entity&) {}
    // A loaded scene's objects are built and about to run their creation steps; and done.
    virtual void BeforeSceneStart(const std::vector<Entity*>& /*roots*/) {}
    virtual void AfterSceneStart() {}
    // The scene is being torn down; drop everything that belongs to it.
    virtual void OnSceneUnload() {}
};

}  // namespace eng
