/*
 * Takes a snapshot of the object's position and parent at its first frame and exposes the stored x
 * and z as reflected properties.
 */
#include "camera/camera_controller.h"

#include "platform/core/describe.h"
#include "platform/core/entity.h"

void CameraController::Describe(eng::TypeBuilder<CameraController>& t) {
    t.Field("followX", &CameraController::followX)
        .Doc("kept for the scene; the camera holders do the following");
    t.Field("followZ", &CameraController::followZ)
        .Doc("kept for the scene; the camera holders do the following");
    t.Property("startX", &CameraController::StartX)
        .Doc("x of the camera object at its first frame, in units");
    t.Property("startZ", &CameraController::StartZ)
        .Doc("z of the camera object at its first frame, in units");
}

void CameraController::OnFirstFrame() {
    // Read once, so later movement or a change of parent leaves startX, startZ and player as they
    // were.
    const eng::Vec3 p = transform().position();
    startX = p.x;
    startZ = p.z;
    player = entity().parent();
}
