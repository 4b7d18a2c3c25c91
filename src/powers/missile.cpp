/*
 * Flies a missile by a velocity set once, then reacts to trigger contacts. Each contact with an
 * enemy flings it; the first contact of any kind also slows time and casts a ray ahead for the
 * ground, which leads to the camera shake, the effect and the Deactivate routine.
 */
#include "powers/missile.h"

#include "camera/camera_manager.h"
#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/particle_effect.h"
#include "powers/strike_support.h"

void Missile::Describe(eng::TypeBuilder<Missile>& t) {
    t.Field("speedFactor", &Missile::speedFactor).Doc("flight speed, in units per second");
    t.Field("groundLayer", &Missile::groundLayer).Doc("layers the explosion counts as ground");
    t.Field("explosion", &Missile::explosion).Doc("explosion effect template");
    t.Field("exploded", &Missile::exploded).Doc("true once the missile has hit something");
}

void Missile::OnCreate() {
    rb = entity().Get<eng::Rigidbody>();
}

void Missile::OnFirstFrame() {
    // The facing is read here, after the launcher has placed the copy; turning the missile later
    // does not change this velocity.
    if (eng::Rigidbody* body = rb.Get()) body->SetVelocity(transform().forward() * speedFactor);
}

void Missile::OnTriggerEnter(eng::Collider& other) {
    // Every enemy on the way is flung, before and after the explosion.
    if (Enemy_Base* enemy = strikes::EnemyOf(other)) enemy->DoExplosionAim(transform().position());
    // Later contacts stop here, so the slowdown and the explosion are not started again.
    if (exploded) return;
    strikes::SetTimescale(0.1f, 0.1f);
    eng::Ray ray;
    ray.origin = transform().position();
    ray.direction = transform().forward();
    eng::Hit hit;
    if (eng::Raycast(world(), ray, 20, groundLayer, hit)) {
        if (CameraManager* cameras = CameraManager::instance.Get()) cameras->StartCameraShake(0.3f);
        if (const eng::ParticleEffect* effect = explosion.Get())
            world().Copy(effect->entity(), hit.point, eng::Quat(1, 0, 0, 0));
        // The wait runs in game seconds, so the slowed clock stretches it.
        world().routines().Start(*this, Deactivate(1), "Deactivate");
    }
    exploded = true;
}

eng::Routine Missile::Deactivate(float _delay) {
    co_await eng::WaitSeconds{_delay};
    strikes::SetTimescale(1, 0.1f);
    world().Destroy(entity());
}
