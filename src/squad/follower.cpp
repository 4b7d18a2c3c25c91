/*
 * Runs one squad member: while the game is running it counts down to the next shot, fires at a
 * random enemy in sight and moves. Death takes it out of the shared player list and closes the gap
 * in the formation; a leader's death also ends the game.
 */
#include "squad/follower.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "enemies/enemy_sight.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/random_array_index_extension.h"
#include "platform/base/random.h"
#include "platform/core/world.h"
#include "squad/formation.h"
#include "ui/lose_page.h"
#include "ui/ui_manager.h"
#include "weapons/gun_base.h"

namespace {

// Height at which the hands aim, whatever the enemy's own height.
constexpr float kHandTargetHeight = 0.894f;

}  // namespace

void Follower::Describe(eng::TypeBuilder<Follower>& t) {
    t.Base<Player_Base>();
}

void Follower::OnFrame() {
    if (!GameRunning()) return;
    reloadTime -= world().time().deltaTime;
    if (reloadTime <= 0) {
        // The new wait is drawn before the shot, between the gun's two limits. Without a gun
        // reloadTime stays at or below zero, so Shoot runs every frame and only the hand follows
        // enemies.
        if (const Gun_Base* gun = currentGun.Get())
            reloadTime = eng::Rng().Range(gun->minFireRate, gun->maxFireRate);
        Shoot();
    }
    Move();
}

void Follower::Shoot() {
    GameManager* gm = GameManager::instance.Get();
    EnemySight* sight = gm ? gm->enemySight.Get() : nullptr;
    if (!sight || sight->inSightEnemies.empty()) return;
    Enemy_Base* enemy = RandomIndex(sight->inSightEnemies).Get();
    // The list can hold a reference whose enemy is gone; that shot is skipped.
    if (!enemy) return;
    eng::Transform& target = enemy->transform();
    if (eng::Entity* hand = handTarget.Get()) {
        const eng::Vec3 at = target.position();
        hand->transform().SetPosition(eng::Vec3(at.x, kHandTargetHeight, at.z));
    }
    if (Gun_Base* gun = currentGun.Get()) gun->Shoot(target);
}

void Follower::Die() {
    GameData* data = GameData::instance.Get();
    if (!data) return;
    auto& players = data->allPlayers;
    auto found = std::find_if(players.begin(), players.end(),
                              [this](const eng::Ref<Player_Base>& p) { return p.Get() == this; });
    // Already dead: a second hit in the same step must not shrink the formation again.
    if (found == players.end()) return;

    isAlive = false;
    // Erasing comes before regrouping, because points are matched by index: when the third of five
    // dies, the fourth moves up to the third point.
    players.erase(found);
    if (Formation* formation = Formation::instance.Get()) {
        formation->SetCurrentCount(formation->CurrentCount() - 1);
        formation->RegroupPlayers();
    }
    if (isLeader) {
        if (GameManager* gm = GameManager::instance.Get()) gm->EndGame();
        if (KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get())
            if (LosePage* lose = ui->GetPageOfType<LosePage>()) ui->OpenPage(lose);
    }
    entity().SetActive(false);
}
