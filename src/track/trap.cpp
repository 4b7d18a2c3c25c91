/*
 * Looks up the squad component on whatever enters and deals it one damage.
 */
#include "track/trap.h"

#include "platform/physics/collider.h"
#include "squad/player_base.h"

void Trap::OnTriggerEnter(eng::Collider& other) {
    if (Player_Base* member = other.entity().Get<Player_Base>()) member->TakeDamage(1);
}
