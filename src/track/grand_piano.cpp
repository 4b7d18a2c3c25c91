/*
 * Holds a piano still as a kinematic body until FallPiano hands it over to physics. The first
 * collision with anything shows the broken model and schedules the piano's removal, while each
 * collision with an enemy deals damage.
 */
#include "track/grand_piano.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/feedback_player.h"

namespace {
constexpr float kBrokenSeconds = 2;
}  // namespace

void GrandPiano::Describe(eng::TypeBuilder<GrandPiano>& t) {
    t.Field("shattered", &GrandPiano::shattered)
        .Doc("broken piano shown on impact")
        .Field("rb", &GrandPiano::rb)
        .Doc("body that falls when the piano is released")
        .Field("hasPianoBroken", &GrandPiano::hasPianoBroken)
        .Doc("true once the piano has broken")
        .Method("FallPiano", &GrandPiano::FallPiano)
        .Doc("lets the piano fall");
}

void GrandPiano::OnCreate() {
    // Replaces whatever rb held before; if the entity has no body, FallPiano does nothing.
    rb = entity().Get<eng::Rigidbody>();
    // It hangs in place until released.
    if (eng::Rigidbody* body = rb.Get()) body->SetKinematic(true);
}

void GrandPiano::FallPiano() {
    if (eng::Rigidbody* body = rb.Get()) body->SetKinematic(false);
}

void GrandPiano::OnCollisionEnter(const eng::Collision& collision) {
    // Only the breaking happens once. The piano stays for kBrokenSeconds more, and enemies it
    // touches in that time are still killed by the code below.
    if (!hasPianoBroken) {
        if (eng::Entity* broken = shattered.Get()) broken->SetActive(true);
        hasPianoBroken = true;
        world().Destroy(entity(), kBrokenSeconds);
    }
    eng::Entity* other = collision.gameObject;
    Enemy_Base* enemy = other ? other->Get<Enemy_Base>() : nullptr;
    if (!enemy) return;
    // other cannot be null here, since enemy was found through it.
    if (eng::FeedbackPlayer* feedback = other->Get<eng::FeedbackPlayer>()) feedback->PlayFeedbacks();
    // Its full health: a killing blow whatever is left, titans included.
    enemy->TakeDamage(enemy->InitHealth());
}
