/*
 * Damages a squad member on each entry.
 */
#include "track/trap.h"

#include "platform/physics/collider.h"
#include "squad/player_base.h"
#include "ui/run_cues.h"

void Trap::OnTriggerEnter(eng::Collider& other) {
    if (Player_Base* member = other.entity().Get<Player_Base>()) {
        // Noted before the damage, so the cause is in place while TakeDamage runs.
        RunCues::NoteHarm(*member, "A TRAP");
        member->TakeDamage(1);
    }
}
