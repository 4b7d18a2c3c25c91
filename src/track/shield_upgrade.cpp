#include "track/shield_upgrade.h"

#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

void ShieldUpgrade::OnTriggerEnter(eng::Collider& other) {
    // Used up once; its destruction waits for the end of the frame.
    if (entity().destroyPending()) return;
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;
    if (GameManager* gm = GameManager::instance.Get()) gm->SetShield();
    world().Destroy(entity());
}
