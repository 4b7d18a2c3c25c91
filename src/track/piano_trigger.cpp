/*
 * Drops the listed pianos the first time a squad leader enters the trigger, after which hasFelt
 * turns away every later entry.
 */
#include "track/piano_trigger.h"

#include "platform/core/describe.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

void PianoTrigger::Describe(eng::TypeBuilder<PianoTrigger>& t) {
    t.Field("grandPianos", &PianoTrigger::grandPianos)
        .Doc("pianos dropped when the leader enters")
        .Field("hasFelt", &PianoTrigger::hasFelt)
        .Doc("true once the pianos have been dropped");
}

void PianoTrigger::OnTriggerEnter(eng::Collider& other) {
    if (hasFelt) return;
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;
    for (const eng::Ref<GrandPiano>& ref : grandPianos)
        if (GrandPiano* piano = ref.Get()) piano->FallPiano();
    // Set even when some references were empty and skipped, so a piano added to the list
    // afterwards is not dropped.
    hasFelt = true;
}
