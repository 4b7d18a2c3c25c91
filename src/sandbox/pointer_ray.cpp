/*
 * Casts a ray from the main camera through the pointer and maps a hit to its object; without a
 * camera, hit stays untouched.
 */
#include "sandbox/pointer_ray.h"

#include "platform/core/camera.h"
#include "platform/core/world.h"

bool RaycastUnderPointer(eng::World& world, eng::Hit& hit) {
    eng::Camera* camera = world.mainCamera();
    if (!camera) return false;
    eng::Ray ray = camera->ScreenPointToRay(world.input().PointerPosition());
    return eng::Raycast(world, ray, hit);
}

eng::Entity* HitObject(const eng::Hit& hit) {
    return hit.collider ? &hit.collider->entity() : nullptr;
}
