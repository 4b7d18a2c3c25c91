/*
 * Applies a new fire-rate factor and bullet tag through GameManager when the squad leader touches
 * the pickup, then removes it. Contacts by other members or objects leave it in place.
 */
#include "weapons/gun_upgrade.h"

#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

void GunUpgrade::Describe(eng::TypeBuilder<GunUpgrade>& t) {
    t.Field("bulletPrecentage", &GunUpgrade::bulletPrecentage, eng::Above(0))
        .Doc("factor on the times between shots; below 1 fires faster");
    t.Field("bulletString", &GunUpgrade::bulletString).Doc("pool tag of the bullets fired after the pickup");
}

void GunUpgrade::OnTriggerEnter(eng::Collider& other) {
    // Destroying waits for the end of the frame; a second contact before then is ignored.
    if (entity().destroyPending()) return;
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;
    // Without a game manager nothing is upgraded, but the pickup is still used up.
    if (GameManager* gm = GameManager::instance.Get()) {
        gm->SetFireRate(bulletPrecentage);
        gm->SetBulletType(bulletString);
    }
    world().Destroy(entity());
}
