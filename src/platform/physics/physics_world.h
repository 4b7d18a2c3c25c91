#pragma once
// The physics world: colliders, rigid bodies, the layer matrix, contact events and
// queries, on Bullet. It knows nothing of scene objects; the caller names things by the
// ids it gets back, pushes the poses of what code moved, steps, reads back the bodies the
// step moved and hands the events on.
//
// Who takes part in events:
//  - trigger events: one of the two is a trigger, at least one has a body, both are
//    enabled and their layers interact. Enter on the first step they overlap (true shape
//    overlap, not bounding boxes), stay on each later step, leave on the first step they
//    no longer do (stay only while either collider reports stays). A collider that is
//    disabled or removed sends no leave; enabled again while overlapping, it gets a new enter.
//  - collision enter: two solid colliders, at least one on a non-kinematic body, layers
//    interacting, on the first step they touch.
//  - two colliders on one body never pair.
// Event order: one event per pair and step, sorted by (creation index of the earlier
// collider, creation index of the later one); `a` is always the earlier. Creation indices
// only grow, so runs with the same calls give the same events in the same order.
//
// A step finds contacts at the poses as they stand when it starts (what code set, and
// where the last step left the bodies), then moves the non-kinematic bodies over dt, one
// integration step, with gravity and solid contacts; triggers riding them follow.
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/layer_matrix.h"
#include "platform/physics/physics_types.h"

namespace eng {

class PhysicsWorld {
  public:
    struct Settings {
        Vec3 gravity{0, -9.81f, 0};
        // Collider pairs (with bounds overlapping) the world is sized for: their contact
        // state is pooled and their lists reserved; beyond, steps take memory from the heap.
        int pairPoolSize = 4096;
    };

    PhysicsWorld();
    explicit PhysicsWorld(const Settings& settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- Layers
    const LayerMatrix& Layers() const;
    void SetLayers(const LayerMatrix& layers);
    void SetInteracts(int layerA, int layerB, bool interacts);

    // --- Colliders
    ColliderId AddCollider(const ColliderDesc& desc);
    // Gone at once, without leave events. Detaches it from its body first.
    void RemoveCollider(ColliderId id);
    bool Contains(ColliderId id) const;
    // Enabled and on an active object. Off drops its pairs silently.
    void SetEnabled(ColliderId id, bool enabled);
    bool IsEnabled(ColliderId id) const;
    // Changing the kind starts its pairs afresh, as a disable and enable would.
    void SetTrigger(ColliderId id, bool isTrigger);
    bool IsTrigger(ColliderId id) const;
    void SetLayer(ColliderId id, int layer);
    int Layer(ColliderId id) const;
    void SetShape(ColliderId id, const ShapeDesc& shape);
    const ShapeDesc& Shape(ColliderId id) const;
    // World pose and lossy scale of the collider's object. On a body it keeps its new
    // offset from the body.
    void SetPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale);
    Pose ColliderPose(ColliderId id) const;
    Vec3 Scale(ColliderId id) const;
    // Whether its trigger pairs report stay events (on by default); a pair reports them while
    // either collider does. Enter and leave are unaffected.
    void SetReportsStay(ColliderId id, bool reports);
    bool ReportsStay(ColliderId id) const;
    void SetUserValue(ColliderId id, uint64_t value);
    uint64_t UserValue(ColliderId id) const;
    BodyId BodyOf(ColliderId id) const;
    uint32_t CreationIndex(ColliderId id) const;

    // --- Bodies
    BodyId AddBody(const BodyDesc& desc);
    // Its colliders stay where they are, body-less.
    void RemoveBody(BodyId id);
    bool Contains(BodyId id) const;
    // The collider moves with the body at this offset from it (from now on).
    void AttachCollider(BodyId body, ColliderId collider, Vec3 localPosition, Quat localRotation);
    void DetachCollider(ColliderId collider);
    // The colliders attached to a body, in attach order (replaces `out`'s contents).
    void CollidersOf(BodyId id, std::vector<ColliderId>& out) const;
    void SetBodyPose(BodyId id, Vec3 position, Quat rotation);
    // The same as SetBodyPose for each, in order; for thousands a step, since it fetches the
    // records of the bodies further down the list while it sets the earlier ones.
    struct BodyPoseChange {
        BodyId id;
        Vec3 position;
        Quat rotation;
    };
    void SetBodyPoses(std::span<const BodyPoseChange> changes);
    Pose BodyPose(BodyId id) const;
    void SetVelocity(BodyId id, Vec3 velocity);
    Vec3 Velocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, Vec3 radiansPerSecond);
    Vec3 AngularVelocity(BodyId id) const;
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetUseGravity(BodyId id, bool useGravity);
    bool UsesGravity(BodyId id) const;
    void SetMass(BodyId id, float mass);
    float Mass(BodyId id) const;
    void SetFreeze(BodyId id, const bool rotation[3], const bool position[3]);
    void SetBodyUserValue(BodyId id, uint64_t value);
    uint64_t BodyUserValue(BodyId id) const;
    // Non-kinematic bodies, in creation order: the ones a step moves.
    std::span<const BodyId> SimulatedBodies() const;

    // --- Stepping
    // Moves non-kinematic bodies over dt seconds and finds this step's events. Does
    // nothing (and reports nothing) when dt <= 0.
    void Step(float dt);
    std::span<const ContactEvent> Events() const;

    // --- Queries: see triggers, never disabled colliders, and every pose set so far.
    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit* hit) const;
    bool Raycast(const Ray& ray, RaycastHit* hit) const {
        return Raycast(ray, std::numeric_limits<float>::infinity(), kDefaultRaycastMask, hit);
    }
    // Colliders touching or inside the sphere, by creation order, into `out` (replaced).
    void OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<ColliderId>& out) const;
    bool CheckSphere(Vec3 center, float radius, uint32_t layerMask = kDefaultRaycastMask) const;

    size_t ColliderCount() const;
    size_t BodyCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
