#pragma once
// The ray the sandbox's pointer components share: from the main camera through the pointer,
// unlimited, against the default ray-cast layers.
#include "platform/physics/physics_system.h"

namespace eng {
class World;
}

// False when there is no main camera or the ray hits nothing.
bool RaycastUnderPointer(eng::World& world, eng::Hit& hit);

// The object the hit collider belongs to; null when the hit is empty.
eng::Entity* HitObject(const eng::Hit& hit);
