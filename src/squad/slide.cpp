/*
 * Moves the rig in steps each frame: find its point on the centre line, shift it sideways from
 * there by diff, then set the camera holders on the unshifted point. On a straight the point comes
 * from the pinned coordinate plus the run step; in a corner it comes from the waypoint given to
 * Turn, until TurnFinish picks the next straight. Pointer drags and DragBy both steer through
 * diff, and while mustStop is set neither has an effect.
 */
#include "squad/slide.h"

#include "camera/camera_manager.h"
#include "flow/game_data.h"
#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/virtual_camera.h"

Slide::Slide() : gameData(GameData::instance.Get()) {}

void Slide::Describe(eng::TypeBuilder<Slide>& t) {
    t.Field("moveSpeed", &Slide::moveSpeed)
        .Doc("run speed of the rig, in units per second")
        .Field("moveDirection", &Slide::moveDirection)
        .Doc("Forward, or Backward for a rig laid out facing the camera")
        .Field("AxisLimit", &Slide::AxisLimit)
        .Doc("least (x) and greatest (y) sideways offset from the centre line, in units")
        .Field("touchRate", &Slide::touchRate)
        .Doc("sideways offset gained by a drag across the whole screen width, in units")
        .Field("camHolder", &Slide::camHolder)
        .Doc("camera holder kept on the centre line, facing the run")
        .Field("pivotSecond", &Slide::pivotSecond)
        .Doc("second holder kept on the centre line, facing the run")
        .Field("followZ", &Slide::followZ)
        .Doc("true: the straight runs along x with z pinned; false: along z with x pinned")
        .Field("offsetZ", &Slide::offsetZ)
        .Doc("world z the centre line is pinned to when running along x")
        .Field("offsetX", &Slide::offsetX)
        .Doc("world x the centre line is pinned to when running along z")
        .Property("MustStop", &Slide::MustStop, &Slide::SetMustStop)
        .Doc("true: the rig stands still and steering does nothing")
        .Property("diff", &Slide::Diff)
        .Doc("sideways offset from the centre line, in units")
        .Property("isInInterSection", &Slide::IsInInterSection)
        .Doc("true while the rig is turning a corner")
        .Property("hasBeenSet", &Slide::HasBeenSet)
        .Doc("true once the player has steered");
}

void Slide::OnCreate() {
    _playerPos = entity().ref();
}

void Slide::OnFirstFrame() {
    eng::VirtualCamera* vcam = entity().GetInChildren<eng::VirtualCamera>();
    CameraManager* cameras = CameraManager::instance.Get();
    if (vcam && cameras) cameras->SubscribePlayerVcam(vcam);
}

float Slide::ClampDiff(float d) const {
    // With the default limits, both zero, every offset clamps to 0 and steering shifts nothing.
    return eng::Clamp(d, AxisLimit.x, AxisLimit.y);
}

void Slide::OnFrame() {
    if (mustStop) return;
    eng::Transform& rig = transform();

    // Advance along the straight, or ride the corner's waypoint.
    eng::Entity* waypoint = rotateTarget.Get();
    if (isInInterSection) {
        if (waypoint) {
            const eng::Vec3 at = waypoint->transform().position();
            // Only x and z come from the waypoint; the rig keeps its own height through the
            // corner.
            rig.SetPositionAndRotation(eng::Vec3(at.x, rig.position().y, at.z),
                                       waypoint->transform().rotation());
        }
    } else {
        // Writing the pinned coordinate removes last frame's sideways shift, so diff is applied
        // once instead of adding up. With offsetX 5, diff 1 and the rig's right along +x, each
        // frame goes back to x = 5 and ends at x = 4.
        eng::Vec3 at = rig.position();
        if (followZ)
            at.z = offsetZ;
        else
            at.x = offsetX;
        rig.SetPosition(at);
        // The enum's numeric value is a factor here, so it sets the sign of the step. At moveSpeed
        // 3 a frame of 0.02 seconds covers 0.06 units for a factor of 1.
        const float step = static_cast<float>(moveDirection) * world().time().deltaTime * moveSpeed;
        rig.Translate(rig.forward() * step, eng::Space::World);
    }

    // The centre line, which the camera holders ride on.
    const eng::Vec3 centre = rig.position();
    const eng::Quat heading = rig.rotation();
    const eng::Vec3 right = rig.right();

    const eng::Input& input = world().input();
    const float pointerX = input.PointerPosition().x;
    if (input.ButtonHeld(0) && !pass) {
        // First frame of a press: only remember where it began.
        lastFrameX = pointerX;
        // The advance above has put the rig back on the centre line, so the present offset must be
        // applied on this frame too, or the rig would jump to the middle.
        rig.SetPosition(centre - ClampDiff(diff) * right);
        pass = true;
        return;
    }
    if (input.ButtonHeld(0)) {
        hasBeenSet = true;
        const float width = world().screenSize().x;
        // The drag counts as a share of the screen width, so it steers alike at every resolution:
        // with touchRate 4, 270 pixels of 1080 add 1 unit. A zero width is skipped to avoid
        // dividing by it.
        if (width > 0) diff += touchRate * (pointerX - lastFrameX) / width;
        lastFrameX = pointerX;
        diff = ClampDiff(diff);
        rig.SetPosition(centre - diff * right);
    } else {
        // Makes the next press store its own starting point, so landing elsewhere on the screen
        // does not count as a drag.
        pass = false;
        if (hasBeenSet) rig.SetPosition(centre - ClampDiff(diff) * right);
    }

    // The holders get the centre read before the shift, so steering moves the rig within the view.
    // They are set last because a holder that is a child of the rig would be carried along by the
    // shift.
    if (eng::Entity* holder = camHolder.Get()) holder->transform().SetPositionAndRotation(centre, heading);
    if (eng::Entity* holder = pivotSecond.Get()) holder->transform().SetPositionAndRotation(centre, heading);
}

void Slide::DragBy(float screenShare) {
    if (mustStop) return;
    hasBeenSet = true;
    // Only the offset changes here; hasBeenSet makes the next OnFrame apply it even with no button
    // held.
    diff = ClampDiff(diff + touchRate * screenShare);
}

eng::Vec3 Slide::RunDirection() const {
    return transform().forward() * static_cast<float>(moveDirection);
}

eng::Vec3 RunDirectionOf(const eng::Entity& rig) {
    const Slide* slide = rig.Get<Slide>();
    return slide ? slide->RunDirection() : rig.transform().forward();
}

void Slide::Turn(eng::Transform& target) {
    rotateTarget = &target.entity();
    isInInterSection = true;
}

void Slide::TurnFinish(AfterTurnAxis aAxis, eng::Vec3 aOffset) {
    // For X at an offset of (12, 0, 40), the rig then runs along x with z pinned to 40. The other
    // offset keeps its old value, which OnFrame does not read on this straight.
    followZ = aAxis == AfterTurnAxis::X;
    if (aAxis == AfterTurnAxis::Z)
        offsetX = aOffset.x;
    else
        offsetZ = aOffset.z;
    isInInterSection = false;
}
