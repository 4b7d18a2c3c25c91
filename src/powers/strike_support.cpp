/*
 * Finds the leader and the enemies for the strikes and carries out their shared damage, movement
 * and time-scale steps. The functions keep no state: the countdown lives in the caller, and the
 * leader and the time scale are reached through the game manager. Without a manager, LeaderRig
 * gives null and SetTimescale does nothing.
 */
#include "powers/strike_support.h"

#include <climits>

#include "enemies/enemy_base.h"
#include "enemies/titan_enemy.h"
#include "flow/game_manager.h"
#include "platform/base/mathx.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace strikes {

eng::Entity* LeaderRig() {
    GameManager* game = GameManager::instance.Get();
    return game ? game->mainPlayer.Get() : nullptr;
}

Enemy_Base* EnemyOf(eng::Collider& other) {
    if (Enemy_Base* enemy = other.entity().Get<Enemy_Base>()) return enemy;
    eng::Rigidbody* body = other.attachedRigidbody();
    return body ? body->entity().Get<Enemy_Base>() : nullptr;
}

void StrikeEnemy(Enemy_Base& enemy) {
    const bool titan = dynamic_cast<const Titan_Enemy*>(&enemy) != nullptr;
    // Damage comes from the initial health, not what remains: a titan that began with 200 takes
    // 100 per hit.
    enemy.TakeDamage(titan ? enemy.InitHealth() * 0.5f : enemy.InitHealth());
}

bool CountDownSlowMo(int& currentSlowMoFrame, uint64_t frameCount) {
    // In 64 bits: a long-running application's frame count must not wrap the countdown.
    const int64_t next = static_cast<int64_t>(currentSlowMoFrame) - static_cast<int64_t>(frameCount);
    // From 60 at frame 50 the countdown drops to 10; at frame 51 it would be -41, so it resets and
    // reports true.
    if (next < 0) {
        currentSlowMoFrame = INT_MAX;
        return true;
    }
    currentSlowMoFrame = static_cast<int>(next);
    return false;
}

void Sweep(eng::Transform& t, float speedFactor, float dt) {
    const eng::Vec3 from = t.position();
    // At speed 30 and a frame of 0.02 s the step is 0.6; a step longer than 10 stops at the
    // target.
    t.SetPosition(eng::MoveTowards(from, from + t.forward() * 10.0f, speedFactor * dt));
}

void SetTimescale(float endValue, float duration) {
    if (GameManager* game = GameManager::instance.Get()) game->SetTimescale(endValue, duration);
}

}  // namespace strikes
