/*
 * Registers the view settings with their ranges, and converts between world and screen positions
 * by handing the object's current pose, the lens and the screen size to the projection functions.
 * These are fetched anew on every call, so a moved object or changed field counts at once.
 */
#include "platform/core/camera.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView, Inside(0, 180))
        .Doc("vertical field of view, in degrees")
        .Field("nearClipPlane", &Camera::nearClipPlane, Above(0))
        .Doc("nearest distance drawn, in units")
        .Field("farClipPlane", &Camera::farClipPlane, Above(0))
        .Doc("farthest distance drawn, in units")
        .Field("dutch", &Camera::dutch)
        .Doc("roll of the view, in degrees (set by virtual cameras)")
        .Field("minAspect", &Camera::minAspect, AtLeast(0))
        .Doc("narrowest width-to-height ratio whose horizontal field the view keeps; 0: none")
        .Field("backgroundColor", &Camera::backgroundColor)
        .Doc("colour behind everything [r, g, b, a]");
}

CameraPose Camera::pose() const {
    return {transform().position(), transform().rotation()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    // The parameter hides the world() accessor, so this-> is needed to reach it.
    return eng::WorldToScreen(pose(), lens(), this->world().screenSize(), world);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return eng::ScreenToWorld(pose(), lens(), world().screenSize(), screen);
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    // Without eng:: the name would find this member, which takes only a pixel.
    return eng::ScreenPointToRay(pose(), lens(), world().screenSize(), pixel);
}

}  // namespace eng
