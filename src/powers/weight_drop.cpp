/*
 * Turns the weight's collisions into kills and floor cracks for as long as canKill holds. The
 * first enemy hit starts a countdown in OnCollisionEnter, OnFrame runs it down, and its end shuts
 * off both effects for good.
 */
#include "powers/weight_drop.h"

#include "enemies/enemy_base.h"
#include "platform/base/random.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/presentation/feedback_player.h"

void WeightDrop::Describe(eng::TypeBuilder<WeightDrop>& t) {
    t.Field("time", &WeightDrop::time, eng::AtLeast(0))
        .Doc("seconds left of the kill window after the first enemy hit");
    t.Field("collided", &WeightDrop::collided).Doc("true once the weight has hit an enemy");
    t.Field("canKill", &WeightDrop::canKill)
        .Doc("true while contacts still crush enemies and crack the floor");
    t.Field("cracks", &WeightDrop::cracks).Doc("crack decals, one more shown per floor contact");
}

void WeightDrop::OnCreate() {
    for (const eng::EntityRef& crack : cracks)
        if (eng::Entity* c = crack.Get()) c->SetActive(false);
}

void WeightDrop::OnFirstFrame() {
    rb = entity().Get<eng::Rigidbody>();
}

void WeightDrop::OnFrame() {
    // Until the first enemy contact `time` is the largest float and the window does not run.
    time -= world().time().deltaTime;
    // Nothing sets canKill back to true, so a weight serves one drop.
    if (time < 0) canKill = false;
}

void WeightDrop::OnCollisionEnter(const eng::Collision& collision) {
    if (!canKill || !collision.gameObject) return;
    eng::Entity& other = *collision.gameObject;
    Enemy_Base* enemy = other.Get<Enemy_Base>();
    // The collider hit may sit on a child object, so the enemy is also looked for on the body that
    // owns the collision.
    if (!enemy && collision.rigidbody) enemy = collision.rigidbody->entity().Get<Enemy_Base>();
    if (enemy) {
        if (eng::FeedbackPlayer* hit = enemy->entity().Get<eng::FeedbackPlayer>()) hit->PlayFeedbacks();
        // Damage equal to the enemy's initial health.
        enemy->TakeDamage(enemy->InitHealth());
        // Later enemies do not extend the window: one hit 0.5 s after the first leaves 0.2 s.
        if (!collided) {
            time = 0.7f;
            collided = true;
        }
    }
    if (other.CompareTag("Floor") && !cracks.empty()) {
        // The pick may fall on a crack already showing, in which case nothing changes.
        const int pick = eng::Rng().Range(0, static_cast<int>(cracks.size()));
        if (eng::Entity* crack = cracks[pick].Get()) crack->SetActive(true);
    }
}
