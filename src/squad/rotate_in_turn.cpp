/*
 * Swings a corner's pivot from its first-frame heading to 90 degrees right or left of it, carrying
 * round a Slide that rides the waypoint. StartRotating stores the duration, the direction and the
 * data for the next straight, and clears isFingIdle. OnFrame then advances the yaw until the time
 * is up, hands the stored axis and offset to TurnFinish and calls GoToNextSpwaner.
 */
#include "squad/rotate_in_turn.h"

#include "enemies/spawn_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/debug_draw.h"
#include "squad/i_turn.h"

namespace {

constexpr float kQuarterTurn = 90;
constexpr float kWaypointMarkRadius = 0.16f;

}  // namespace

void RotateInTurn::Describe(eng::TypeBuilder<RotateInTurn>& t) {
    t.Field("waypoint", &RotateInTurn::waypoint)
        .Doc("child point the turned object follows round the corner")
        .Property("isFingIdle", &RotateInTurn::IsFingIdle)
        .Doc("true while no corner is being turned")
        .Property("countTime", &RotateInTurn::CountTime)
        .Doc("seconds into the current corner");
}

void RotateInTurn::OnFirstFrame() {
    initialYrot = transform().localEulerAngles().y;
}

void RotateInTurn::OnFrame() {
    if (eng::Entity* point = waypoint.Get())
        eng::DebugDraw::Sphere(point->transform().position(), kWaypointMarkRadius, eng::Color{1, 0, 0, 1});
    if (isFingIdle) return;

    countTime += world().time().deltaTime;
    // The last frame writes the full quarter turn rather than the overshot time, so the pivot
    // stands exactly 90 degrees round before TurnFinish runs.
    if (countTime >= turnTime) {
        isFingIdle = true;
        countTime = turnTime;
        transform().SetLocalEulerAngles(eng::Vec3(0, initialYrot + jj * kQuarterTurn, 0));
        if (auto* turned = dynamic_cast<ITurn*>(cache.Get())) turned->TurnFinish(aAxis, afterOffset);
        if (SpawnManager* spawns = SpawnManager::instance.Get()) spawns->GoToNextSpwaner();
        return;
    }
    const float progress = turnTime > 0 ? countTime / turnTime : 1.0f;
    // With initialYrot 0, a left turn and turnTime 3, one second into the corner gives progress
    // 1/3 and a yaw of -30 degrees.
    transform().SetLocalEulerAngles(eng::Vec3(0, initialYrot + jj * progress * kQuarterTurn, 0));
}

eng::Transform* RotateInTurn::StartRotating(float dTime, ITurn& tt, AfterTurnAxis afterAxis, eng::Vec3 offset,
                                            HorizontalJahat jahat) {
    cache = dynamic_cast<eng::Component*>(&tt);
    aAxis = afterAxis;
    afterOffset = offset;
    jj = jahat == HorizontalJahat::Right ? 1.0f : -1.0f;
    turnTime = dTime;
    isFingIdle = false;
    eng::Entity* point = waypoint.Get();
    return point ? &point->transform() : nullptr;
}
