#include "camera/camera_controller.h"

#include "platform/core/entity.h"

void CameraController::Describe(eng::TypeBuilder<CameraController>& t) {
    t.Field("followX", &CameraController::followX);
    t.Field("followZ", &CameraController::followZ);
    t.Property("startX", &CameraController::StartX);
    t.Property("startZ", &CameraController::StartZ);
}

void CameraController::OnFirstFrame() {
    const eng::Vec3 p = transform().position();
    startX = p.x;
    startZ = p.z;
    player = entity().parent();
}
