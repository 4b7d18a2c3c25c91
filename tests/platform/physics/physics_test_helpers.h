#pragma once
// Small builders for the physics tests: shapes at a place, and events spelled as text
// ("enter 0 1" = trigger enter between the colliders created first and second).
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"

namespace eng::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

inline ColliderDesc SphereAt(Vec3 position, float radius, bool trigger = false, int layer = 0) {
    ColliderDesc d;
    d.shape = ShapeDesc::Sphere(radius);
    d.pose.position = position;
    d.isTrigger = trigger;
    d.layer = layer;
    return d;
}

inline ColliderDesc BoxAt(Vec3 position, Vec3 size, bool trigger = false, int layer = 0) {
    ColliderDesc d;
    d.shape = ShapeDesc::Box(size);
    d.pose.position = position;
    d.isTrigger = trigger;
    d.layer = layer;
    return d;
}

inline BodyDesc KinematicAt(Vec3 position) {
    BodyDesc b;
    b.isKinematic = true;
    b.pose.position = position;
    return b;
}

// A non-kinematic body that stays put unless something pushes it.
inline BodyDesc FloatingAt(Vec3 position) {
    BodyDesc b;
    b.useGravity = false;
    b.pose.position = position;
    return b;
}

inline const char* KindName(ContactKind kind) {
    switch (kind) {
        case ContactKind::TriggerEnter:
            return "enter";
        case ContactKind::TriggerStay:
            return "stay";
        case ContactKind::TriggerExit:
            return "exit";
        case ContactKind::CollisionEnter:
            return "collide";
    }
    return "?";
}

inline std::vector<std::string> Describe(const PhysicsWorld& world) {
    std::vector<std::string> out;
    for (const ContactEvent& e : world.Events()) {
        out.push_back(std::string(KindName(e.kind)) + " " + std::to_string(world.CreationIndex(e.a)) + " " +
                      std::to_string(world.CreationIndex(e.b)));
    }
    return out;
}

// Steps once and describes what happened.
inline std::vector<std::string> StepAndDescribe(PhysicsWorld& world, float dt = kFrame) {
    world.Step(dt);
    return Describe(world);
}

using Lines = std::vector<std::string>;

}  // namespace eng::testing
