/*
 * Changes the size of the squad when a leader enters. OnTriggerEnter counts the squad, has
 * SpawnCount and UnspawnCount turn the gate's action and factor into numbers of followers to add
 * and remove, passes these to the Formation and then destroys the gate. For each action type at
 * least one of the two counts is 0, so a gate does not both add and remove.
 */
#include "track/upgrade_gate.h"

#include <algorithm>

#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/formation.h"
#include "squad/player_base.h"

void UpgradeGate::Describe(eng::TypeBuilder<UpgradeGate>& t) {
    t.Field("gateFactor", &UpgradeGate::gateFactor)
        .Doc("members added or removed, or the multiplier or divisor")
        .Field("gateActionTypes", &UpgradeGate::gateActionTypes)
        .Doc("what the gate does to the squad: Sum, Multiple, Divide or Subtract");
}

long long UpgradeGate::SpawnCount(GateActionTypes kind, int n, int factor) {
    switch (kind) {
        case GateActionTypes::Sum:
            return std::max(factor, 0);
        // Only the followers are multiplied, not the leader counted in n: a squad of 5 with factor
        // 3 gains 4 * 2 = 8 and ends at 13.
        case GateActionTypes::Multiple:
            // Wide arithmetic: a large factor on a large squad must not wrap round.
            return std::max(static_cast<long long>(n - 1) * (static_cast<long long>(factor) - 1), 0LL);
        default:
            return 0;
    }
}

int UpgradeGate::UnspawnCount(GateActionTypes kind, int n, int factor) {
    switch (kind) {
        case GateActionTypes::Divide:
            // Dividing by nothing leaves the squad as it is.
            if (factor == 0) return 0;
            // Whole-number division rounds the part that stays down: 7 divided by 2 keeps 3 and
            // removes 4. A factor above n asks for all n to go.
            return n - n / factor;
        case GateActionTypes::Subtract:
            return factor;
        default:
            return 0;
    }
}

void UpgradeGate::OnTriggerEnter(eng::Collider& other) {
    // The gate is used up once; its destruction waits for the end of the frame.
    if (entity().destroyPending()) return;
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;

    GameData* data = GameData::instance.Get();
    Formation* formation = Formation::instance.Get();
    if (data && formation) {
        // Counted before any spawning, so both counts below rest on the squad's size as the leader
        // entered.
        const int n = static_cast<int>(data->allPlayers.size());
        const long long spawns = Formation::CapFollowerSpawns(SpawnCount(gateActionTypes, n, gateFactor),
                                                              "[UpgradeGate] '" + entity().name() + "'");
        if (spawns > 0) {
            const eng::Vec3 at = transform().position();
            eng::Vec3 heading(0);
            // New followers start at the gate, facing the way the main player's object faces, or
            // with zero angles when there is none.
            if (GameManager* gm = GameManager::instance.Get())
                if (eng::Entity* rig = gm->mainPlayer.Get()) heading = rig->transform().eulerAngles();
            for (long long i = 0; i < spawns; ++i) formation->SpawnFollower(at, heading);
        }
        const int removals = UnspawnCount(gateActionTypes, n, gateFactor);
        if (removals != 0) formation->UnspawnFollower(removals);
    }
    // Stands outside the block above, so the gate is used up even when the game data or the
    // formation is absent.
    world().Destroy(entity());
}
