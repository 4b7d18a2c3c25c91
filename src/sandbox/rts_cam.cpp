/*
 * Applies the held keys and the wheel to the object's transform once per frame, with every motion
 * a multiple of one step length.
 */
#include "sandbox/rts_cam.h"

#include "platform/core/describe.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

void RTSCam::Describe(eng::TypeBuilder<RTSCam>& t) {
    t.Field("cameraSpeed", &RTSCam::cameraSpeed).Doc("camera speed for the move keys, in units per second");
}

void RTSCam::OnFrame() {
    const eng::Input& input = world().input();
    // At speed 20 and a frame of 0.02 s the step is 0.4: a key moves by 0.4, the wheel by 2, and a
    // turn is 4. Opposite keys cancel out.
    const float step = static_cast<float>(cameraSpeed) * world().time().deltaTime;
    eng::Transform& t = transform();

    if (input.KeyHeld("w")) t.Translate(eng::Vec3(0, 0, step), eng::Space::Self);
    if (input.KeyHeld("s")) t.Translate(eng::Vec3(0, 0, -step), eng::Space::Self);
    if (input.KeyHeld("d")) t.Translate(eng::Vec3(step, 0, 0), eng::Space::Self);
    if (input.KeyHeld("a")) t.Translate(eng::Vec3(-step, 0, 0), eng::Space::Self);

    // The wheel zooms only when it is not scrolling a UI element.
    const float wheel = input.Axis(eng::Input::kScrollAxis);
    // Only the sign of the wheel counts, not how far it turned. The move follows the camera's own
    // up axis, so a tilted camera also shifts sideways over the ground.
    if (wheel < 0 && !input.IsPointerOverUi()) t.Translate(eng::Vec3(0, 5 * step, 0), eng::Space::Self);
    if (wheel > 0 && !input.IsPointerOverUi()) t.Translate(eng::Vec3(0, -5 * step, 0), eng::Space::Self);

    if (input.KeyHeld("e")) t.Rotate(eng::Vec3(0, 10 * step, 0), eng::Space::Self);
    if (input.KeyHeld("q")) t.Rotate(eng::Vec3(0, -10 * step, 0), eng::Space::Self);
}
