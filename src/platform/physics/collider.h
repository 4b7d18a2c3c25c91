#pragma once
// Colliders and rigid bodies as components. Each keeps a handle into the world's physics
// (physics_system.h): colliders join it while enabled and active, and a body owns the
// colliders of its object and its children.
#include "platform/core/reflect.h"
#include "platform/physics/physics_types.h"

namespace eng {

class PhysicsSystem;
class Rigidbody;

// An object's component list as last seen: a change of it shows as a change of this.
struct ComponentListSeen {
    const void* object = nullptr;
    uint32_t version = 0;
    friend bool operator==(const ComponentListSeen&, const ComponentListSeen&) = default;
};

class Collider : public Component {
  public:
    static constexpr uint8_t kEngineKind = kKindCollider;
    Collider() { kinds_ |= kKindCollider; }

    bool isTrigger = false;
    Vec3 center{0};

    static void Describe(TypeBuilder<Collider>& t);

    // The body this collider moves with, if any (the nearest in its parents).
    Rigidbody* attachedRigidbody() const;
    ColliderId id() const { return id_; }
    virtual ShapeDesc Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsSystem;
    ColliderId id_;
    // The body the physics world moves it with, kept by the system wherever that changes
    // (attach, body removed, collider removed): the step asks for it of every collider.
    Rigidbody* body_ = nullptr;
    // What the physics world was last told, to push only changes.
    uint64_t pushedStamp_ = 0;
    int pushedLayer_ = -1;
    bool pushedTrigger_ = false;
    ShapeDesc pushedShape_;
    size_t listIndex_ = 0;
    // Whether the world reports its pairs' stays, and the objects' component lists as they
    // were when that was decided (a change means deciding again).
    bool reportsStays_ = true;
    ComponentListSeen staySignature_[2];
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1};
    static void Describe(TypeBuilder<BoxCollider>& t);
    ShapeDesc Shape() const override { return ShapeDesc::Box(size, center); }
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    static void Describe(TypeBuilder<SphereCollider>& t);
    ShapeDesc Shape() const override { return ShapeDesc::Sphere(radius, center); }
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // the capsule's axis: 0 x, 1 y, 2 z
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    ShapeDesc Shape() const override { return ShapeDesc::Capsule(radius, height, direction, center); }
};

class Rigidbody : public Component {
  public:
    static constexpr uint8_t kEngineKind = kKindRigidbody;
    Rigidbody() { kinds_ |= kKindRigidbody; }

    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;

    static void Describe(TypeBuilder<Rigidbody>& t);

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);
    void SetKinematic(bool on);
    void SetUseGravity(bool on);
    // Adds to the velocity as an impulse would (mass-scaled).
    void AddImpulse(Vec3 impulse);
    BodyId id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsSystem;
    BodyId id_;
    Vec3 velocity_{0};  // kept while the body is out of the physics world
    Vec3 angular_{0};
    // What the physics world was last told of the public flags, which code may set directly.
    bool pushedKinematic_ = false, pushedGravity_ = true;
    float pushedMass_ = 1;
    uint64_t pushedStamp_ = 0;
    size_t listIndex_ = 0;
};

// What a component's collision step is told about the other side.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    Rigidbody* rigidbody = nullptr;
    Entity* gameObject = nullptr;
    Vec3 point{0};
    Vec3 normal{0};  // from the other towards this object
};

}  // namespace eng
