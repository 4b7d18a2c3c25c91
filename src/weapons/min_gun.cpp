#include "weapons/min_gun.h"

#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/transform.h"
#include "squad/player_base.h"
#include "squad/slide.h"

void Min_Gun::Describe(eng::TypeBuilder<Min_Gun>& t) {
    t.Base<Gun_Base>();
    t.Field("ammo", &Min_Gun::ammo).Doc("mines left to throw; at 0 the squad gets its previous gun back");
}

void Min_Gun::Shoot(eng::Transform& /*lookAt*/) {
    GameManager* gm = GameManager::instance.Get();
    if (ammo <= 0) {
        // Dry: the whole squad goes back to the gun the leader held before this one.
        GameData* data = GameData::instance.Get();
        if (!gm || !data || data->allPlayers.empty()) return;
        if (Player_Base* leader = data->allPlayers[0].Get()) gm->SwitchAllPlayersGun(leader->previousGun);
        return;
    }
    eng::Entity* mine = TakeBullet();
    if (!mine) return;  // no pool to throw from: the mine is kept
    // Thrown backward, away from the running direction.
    const eng::Entity* rig = gm ? gm->mainPlayer.Get() : nullptr;
    const eng::Vec3 back = rig ? -RunDirectionOf(*rig) : -transform().forward();
    mine->transform().SetRotation(eng::LookRotation(back));
    --ammo;
}
