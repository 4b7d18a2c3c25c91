#pragma once
// A gate that adds to, multiplies, divides or subtracts from the squad. Only the leader sets it
// off, and only once.
#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class UpgradeGate : public eng::Component {
  public:
    int gateFactor = 0;  // members added or removed, or the multiplier or divisor
    GateActionTypes gateActionTypes = GateActionTypes::Sum;

    static void Describe(eng::TypeBuilder<UpgradeGate>& t);

    void OnTriggerEnter(eng::Collider& other) override;

    // Followers the gate adds to a squad of n (leader included); 0 when it removes.
    static long long SpawnCount(GateActionTypes kind, int n, int factor);
    // Members the gate asks the formation to remove from a squad of n; 0 when it adds.
    static int UnspawnCount(GateActionTypes kind, int n, int factor);
};
