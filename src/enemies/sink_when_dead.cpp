/*
 * Lowers a dead enemy's body from its height at death over a set time and puts a separate body
 * back when the enemy lives again.
 */
#include "enemies/sink_when_dead.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

void SinkWhenDead::Describe(eng::TypeBuilder<SinkWhenDead>& t) {
    t.Field("body", &SinkWhenDead::body)
        .Doc("the object moved down after the death; none: the enemy's own")
        .Field("delay", &SinkWhenDead::delay, eng::AtLeast(0))
        .Doc("game seconds after the death before it sinks")
        .Field("seconds", &SinkWhenDead::seconds, eng::AtLeast(0))
        .Doc("game seconds the sinking takes")
        .Field("depth", &SinkWhenDead::depth, eng::AtLeast(0))
        .Doc("units it goes down");
}

void SinkWhenDead::OnFrame() {
    if (entity().componentsVersion() != enemySeen_ || (enemy_ && enemy_->destroyed())) {
        enemySeen_ = entity().componentsVersion();
        enemy_ = entity().Get<Enemy_Base>();
    }
    const Enemy_Base* enemy = enemy_;
    eng::Entity* b = body.Get() ? body.Get() : &entity();
    if (!enemy) return;
    eng::Vec3 p = b->transform().localPosition();
    if (enemy->isAlive) {
        if (dead_ > 0 && b != &entity()) b->transform().SetLocalPosition({p.x, restY_, p.z});
        dead_ = 0;
        return;
    }
    if (dead_ == 0) restY_ = p.y;
    // The floor keeps dead_ above 0 even when the frame time is 0, since 0 means alive and would
    // make restY_ be taken again.
    dead_ += std::max(world().time().deltaTime, 1e-6f);
    // With delay 0.5 and seconds 1, dead_ at 1.0 gives k = 0.5, so a depth of 2.2 puts the body
    // 1.1 below restY_; seconds of 0 drops it in one step.
    const float k =
        seconds > 0 ? std::clamp((dead_ - delay) / seconds, 0.0f, 1.0f) : (dead_ >= delay ? 1.0f : 0.0f);
    const float y = restY_ - depth * k;
    if (p.y != y) b->transform().SetLocalPosition({p.x, y, p.z});
}
