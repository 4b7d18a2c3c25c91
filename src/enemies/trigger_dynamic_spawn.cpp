/*
 * Reacts once to a squad member entering by playing the object's feedback, then destroys the
 * object when playback ends, or at once if it has no feedback player.
 */
#include "enemies/trigger_dynamic_spawn.h"

#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/presentation/feedback_player.h"
#include "squad/player_base.h"

void TriggerDynamicSpawn::OnTriggerEnter(eng::Collider& other) {
    if (fired || !other.entity().Get<Player_Base>()) return;
    fired = true;
    eng::FeedbackPlayer* feedback = entity().Get<eng::FeedbackPlayer>();
    if (!feedback) {
        world().Destroy(entity());
        return;
    }
    feedback->PlayFeedbacks();
    world().routines().Start(*this, RemoveWhenPlayed(), "RemoveWhenPlayed");
}

eng::Routine TriggerDynamicSpawn::RemoveWhenPlayed() {
    eng::Ref<eng::FeedbackPlayer> feedback(entity().Get<eng::FeedbackPlayer>());
    // The reference is tested first, so the wait also ends if the feedback player disappears.
    co_await eng::WaitUntil{[feedback] { return !feedback || !feedback->isPlaying(); }};
    world().Destroy(entity());
}
