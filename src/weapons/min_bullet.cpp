/*
 * Throws a mine along a height curve, lets it lie, and sets it off when an enemy touches it.
 * StartThrow resets the throw for each shot, Move advances it while the base class counts down the
 * lifetime, and OnTriggerEnter calls Explode and hides the mine. A mine whose lifetime runs out is
 * hidden without exploding.
 */
#include "weapons/min_bullet.h"

#include <vector>

#include "enemies/enemy_base.h"
#include "flow/anim_curves.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

void Min_Bullet::Describe(eng::TypeBuilder<Min_Bullet>& t) {
    t.Base<Bullet_Base>();
    t.Field("DestructibleMask", &Min_Bullet::DestructibleMask)
        .Doc("layers of the enemies a mine's blast throws");
    t.Field("radius", &Min_Bullet::radius, eng::AtLeast(0)).Doc("blast radius, in units");
    t.Field("explosionParticle", &Min_Bullet::explosionParticle)
        .Doc("blast effect shown when the mine goes off");
    t.Field("duration", &Min_Bullet::duration, eng::AtLeast(0))
        .Doc("seconds of the throw before the mine lies still");
    t.Property("stopMoving", &Min_Bullet::StopMoving).Doc("true once the mine has landed");
    t.Property("exploded", &Min_Bullet::Exploded).Doc("true once the mine has gone off");
    t.Method("Explode", &Min_Bullet::Explode).Doc("sets the mine off now");
}

void Min_Bullet::OnFirstFrame() {
    Bullet_Base::OnFirstFrame();
    StartThrow();
}

void Min_Bullet::OnObjectSpawn() {
    Bullet_Base::OnObjectSpawn();
    StartThrow();
}

void Min_Bullet::StartThrow() {
    // Without AnimCurves the mine keeps the curve it already had.
    if (const AnimCurves* curves = AnimCurves::instance.Get()) moveCurve = curves->GetRandomMineCurve();
    tn = 0;
    y0 = transform().position().y;
    // The drop from the starting height to finalY, which scales the curve. It depends on the
    // position at this moment, so the mine must already be in place.
    m = y0 - finalY;
    stopMoving = false;
    exploded = false;
}

void Min_Bullet::Move() {
    if (stopMoving) return;
    const float dt = world().time().deltaTime;
    eng::Transform& tr = transform();
    tr.SetPosition(tr.position() + tr.forward() * (speed * dt));
    tn += dt;
    // A throw of no duration lands at once.
    float t = duration > 0 ? tn / duration : 1;
    // Clamping to 1 makes the last step use the curve's end value, however far the frame overshot.
    // With a duration of 2, 0.5 seconds gives t 0.25.
    if (t >= 1) {
        stopMoving = true;
        t = 1;
    }
    const eng::Vec3 p = tr.position();
    // The height is set outright, replacing any rise or fall from the forward step. Starting at
    // 1.5 with finalY 0.5, a curve value of 1 gives 1.5 and 0 gives 0.5.
    tr.SetPosition({p.x, finalY + m * moveCurve.Evaluate(t), p.z});
}

void Min_Bullet::OnTriggerEnter(eng::Collider& other) {
    if (!entity().activeInHierarchy()) return;
    if (!other.entity().Get<Enemy_Base>()) return;
    Explode();
    entity().SetActive(false);
}

void Min_Bullet::Explode() {
    const eng::Vec3 p = transform().position();
    eng::Entity* blast = explosionParticle.Get();
    if (blast) blast->SetActive(true);
    std::vector<eng::Collider*> found;
    eng::OverlapSphere(world(), p, radius, DestructibleMask, found);
    // The effect is copied at most once per throw; StartThrow clears the flag for the next one.
    if (!exploded && blast) {
        world().Copy(*blast, p, eng::Quat(1, 0, 0, 0));
        exploded = true;
    }
    for (eng::Collider* c : found)
        if (Enemy_Base* enemy = c->entity().Get<Enemy_Base>()) enemy->DoExplosionAim(p);
}
