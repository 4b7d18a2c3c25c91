#pragma once
// Value types of the physics world: handles, shape and body descriptions, contact events
// and query results. The world knows colliders and bodies only by these ids.
#include <cstdint>

#include "platform/base/handle.h"
#include "platform/base/types.h"

namespace eng {

struct ColliderId {
    SlotId slot;
    explicit operator bool() const { return static_cast<bool>(slot); }
    friend bool operator==(ColliderId a, ColliderId b) = default;
};

struct BodyId {
    SlotId slot;
    explicit operator bool() const { return static_cast<bool>(slot); }
    friend bool operator==(BodyId a, BodyId b) = default;
};

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr int kIgnoreRaycastLayer = 2;
// Ray casts leave out "Ignore Raycast" unless a mask asks for it.
inline constexpr uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycastLayer);
// Ray casts further than this are cut here (single precision loses the hit point beyond).
inline constexpr float kMaxRayDistance = 100000.0f;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// Geometry in the collider's own frame, before the object's scale.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};
    Vec3 size{1};         // box: full edge lengths
    float radius = 0.5f;  // sphere and capsule
    float height = 2.0f;  // capsule: end to end, caps included
    int axis = 1;         // capsule: 0 x, 1 y, 2 z

    static ShapeDesc Box(Vec3 size, Vec3 center = Vec3(0)) {
        ShapeDesc d;
        d.kind = ShapeKind::Box;
        d.size = size;
        d.center = center;
        return d;
    }
    static ShapeDesc Sphere(float radius, Vec3 center = Vec3(0)) {
        ShapeDesc d;
        d.kind = ShapeKind::Sphere;
        d.radius = radius;
        d.center = center;
        return d;
    }
    static ShapeDesc Capsule(float radius, float height, int axis = 1, Vec3 center = Vec3(0)) {
        ShapeDesc d;
        d.kind = ShapeKind::Capsule;
        d.radius = radius;
        d.height = height;
        d.axis = axis;
        d.center = center;
        return d;
    }
};

struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

struct ColliderDesc {
    ShapeDesc shape;
    bool isTrigger = false;
    int layer = 0;
    bool enabled = true;  // enabled and on an active object
    // World pose and lossy scale; for a collider attached to a body later, the pose it
    // starts with until AttachCollider places it.
    Pose pose;
    Vec3 scale{1};
    uint64_t userValue = 0;  // the caller's own, handed back untouched
};

struct BodyDesc {
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    Vec3 velocity{0};
    Vec3 angularVelocity{0};  // radians per second
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation[3] = {false, false, false};  // about x, y, z
    bool freezePosition[3] = {false, false, false};
    Pose pose;
};

enum class ContactKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// One event per collider pair and step. `a` is the collider created first. For a
// collision enter, `point` is where they touch and `normal` points from b towards a.
struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    ColliderId a;
    ColliderId b;
    Vec3 point{0};
    Vec3 normal{0};
};

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    ColliderId collider;
};

}  // namespace eng
