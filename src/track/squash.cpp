/*
 * Deals a colliding enemy damage equal to its initial health, after playing the feedback on its
 * object if there is one.
 */
#include "track/squash.h"

#include "enemies/enemy_base.h"
#include "platform/presentation/feedback_player.h"

void Squash::OnCollisionEnter(const eng::Collision& collision) {
    eng::Entity* other = collision.gameObject;
    Enemy_Base* enemy = other ? other->Get<Enemy_Base>() : nullptr;
    if (!enemy) return;
    if (eng::FeedbackPlayer* feedback = other->Get<eng::FeedbackPlayer>()) feedback->PlayFeedbacks();
    enemy->TakeDamage(enemy->InitHealth());
}
