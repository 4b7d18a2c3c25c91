#pragma once
// The world's physics service: mirrors collider and body components into the physics
// world, pushes the transforms that code moved before each step, writes back the poses of
// simulated bodies after it, and hands contact events to the components of both objects
// (the collider's object, and the body's object when that is another one). Queries see
// every pose set so far.
#include <memory>
#include <vector>

#include "platform/core/field_traits.h"
#include "platform/core/world_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace eng {

struct Hit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
};

class PhysicsSystem : public WorldSystem {
  public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void PhysicsStep(float dt) override;
    void OnSceneUnload() override;
    // A scene's colliders are all in the physics world before any of its creation steps run,
    // so a creation step's query sees objects further down the file too.
    void BeforeSceneStart(const std::vector<Entity*>& roots) override;
    void AfterSceneStart() override;

    PhysicsWorld& physics() { return physics_; }

    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, Hit& hit);
    // As Raycast, on the poses of the last push: what moved since is not pushed, so a reader
    // (a renderer) leaves the simulation exactly as it was.
    bool RaycastAsPushed(const Ray& ray, float maxDistance, uint32_t layerMask, Hit& hit) const;
    void OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<Collider*>& out);
    bool CheckSphere(Vec3 center, float radius, uint32_t layerMask);

    // Component hooks.
    void Enable(Collider& c);
    void Disable(Collider& c);
    void Remove(Collider& c);
    void Enable(Rigidbody& b);
    void Disable(Rigidbody& b);

    // The system of a world (null when the world has no physics).
    static PhysicsSystem* Of(World& world);

  private:
    void ConfigureLayers();
    void Sync(bool force);
    // Marks the transforms at or below each one moved since the last push; false when so
    // much moved that the push looks at every collider's stamp instead.
    bool MarkMoved();
    void Attach(Collider& c);
    void Dispatch();
    // Stay events only for colliders whose objects have a component that may handle them.
    // `marksChanged`: some component marked itself as ignoring stays since the last push.
    void UpdateStays(Collider& c, Rigidbody* body, bool marksChanged);
    Collider* Resolve(ColliderId id) const;
    // The body the physics world moves this collider with: O(1), unlike walking the parents.
    Rigidbody* BodyOf(const Collider& c) const;
    static uint64_t StampBelow(const Transform& t, const Transform& stop);
    template <class T>
    static void SwapRemove(std::vector<T*>& list, T& item);

    World& world_;
    PhysicsWorld physics_;
    std::vector<Collider*> colliders_;  // live ones, for the per-step push
    std::vector<Rigidbody*> bodies_;
    std::vector<ContactEvent> events_;                       // copied: dispatch may change the world
    std::vector<PhysicsWorld::BodyPoseChange> poseChanges_;  // this push's, in list order
    std::vector<Transform*> moved_;
    std::vector<Transform*> marked_;  // moved and below, marked until the push
    std::vector<ColliderId> scratchIds_;
    std::vector<Collider*> scratchColliders_;
    std::vector<Ref<Collider>> early_;  // joined before their enable step; checked after the start
    uint64_t syncedStamp_ = 0;
    uint64_t stayMarksSeen_ = 0;             // Component::StayMarks() at the last push
    uint64_t layersVersion_ = ~uint64_t(0);  // the world's layer settings last configured
};

// Queries through a world's physics; empty results when it has none.
bool Raycast(World& world, const Ray& ray, float maxDistance, LayerMask mask, Hit& hit);
bool Raycast(World& world, const Ray& ray, Hit& hit);  // unbounded, default mask
// A ray cast that changes nothing, on the poses of the physics world's last push.
bool RaycastAsPushed(const World& world, const Ray& ray, float maxDistance, LayerMask mask, Hit& hit);
void OverlapSphere(World& world, Vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out);
bool CheckSphere(World& world, Vec3 center, float radius, LayerMask mask);

// Every layer but "Ignore Raycast".
inline LayerMask DefaultRaycastLayers() {
    return LayerMask{kDefaultRaycastMask};
}

}  // namespace eng
