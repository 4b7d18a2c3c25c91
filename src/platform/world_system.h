#pragma once
// A service that plugs into the frame loop at fixed points (physics, UI, cameras...).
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
    // The scene is being torn down; drop everything that belongs to it.
    virtual void OnSceneUnload() {}
};

}  // namespace eng
