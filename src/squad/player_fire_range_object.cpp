/*
 * Keeps a list of the enemies inside a member's trigger volume and finds the nearest one. Enter
 * events add living enemies, exit events remove them, and stay events drop those that died inside.
 * The closest-enemy search reads only this list.
 */
#include "squad/player_fire_range_object.h"

#include <algorithm>
#include <limits>

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "squad/player_base.h"

namespace {

constexpr const char* kEnemyTag = "Enemy";

}  // namespace

void PlayerFireRangeObject::Describe(eng::TypeBuilder<PlayerFireRangeObject>& t) {
    t.Property("inSightCount", &PlayerFireRangeObject::inSightCount)
        .Doc("live enemies inside the member's fire range");
}

void PlayerFireRangeObject::OnCreate() {
    rangeCollider = entity().Get<eng::BoxCollider>();
    inSightEnemies.clear();
    player = entity().GetInParents<Player_Base>();
}

// Appends without looking for an existing entry, so an enemy that enters twice is listed twice;
// each removal takes out one entry.
void PlayerFireRangeObject::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (enemy && enemy->isAlive) inSightEnemies.emplace_back(enemy);
}

void PlayerFireRangeObject::OnTriggerStay(eng::Collider& other) {
    if (!other.entity().CompareTag(kEnemyTag)) return;
    const Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    // A dead enemy lying inside the volume leaves the list one entry per stay event.
    if (enemy && !enemy->isAlive) RemoveFirst(enemy);
}

void PlayerFireRangeObject::OnTriggerExit(eng::Collider& other) {
    if (const Enemy_Base* enemy = other.entity().Get<Enemy_Base>()) RemoveFirst(enemy);
}

// Does nothing when the enemy is not listed, as on the exit of one already dropped after its
// death.
void PlayerFireRangeObject::RemoveFirst(const Enemy_Base* enemy) {
    auto found = std::find_if(inSightEnemies.begin(), inSightEnemies.end(),
                              [enemy](const eng::Ref<Enemy_Base>& e) { return e.Get() == enemy; });
    if (found != inSightEnemies.end()) inSightEnemies.erase(found);
}

// Compares squared distances, which order the same way without a square root: offsets (3, 0, 4)
// and (0, 0, 6) give 25 and 36, so the first wins. On a tie the earlier entry stays. Returns null
// when no entry resolves.
eng::Transform* PlayerFireRangeObject::GetClosestEnemy() const {
    const eng::Vec3 from = transform().position();
    float best = std::numeric_limits<float>::infinity();
    eng::Transform* closest = nullptr;
    for (const eng::Ref<Enemy_Base>& ref : inSightEnemies) {
        Enemy_Base* enemy = ref.Get();
        if (!enemy) continue;
        const eng::Vec3 d = enemy->transform().position() - from;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < best) {
            best = distance;
            closest = &enemy->transform();
        }
    }
    return closest;
}
