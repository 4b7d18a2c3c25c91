#include "weapons/gun_data.h"

#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

void GunData::Describe(eng::TypeBuilder<GunData>& t) {
    t.Field("gun", &GunData::gun).Doc("gun kind the pickup hands the squad");
    t.Field("ammo", &GunData::ammo).Doc("kept for the scene; the pickup does not use it");
}

void GunData::OnTriggerEnter(eng::Collider& other) {
    // Destroying waits for the end of the frame; a second contact before then is ignored.
    if (entity().destroyPending()) return;
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;
    if (GameManager* gm = GameManager::instance.Get()) gm->SwitchAllPlayersGun(gun);
    world().Destroy(entity());
}
