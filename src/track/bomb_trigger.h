#pragma once
// A bomb set off by the first squad member entering it: its blasts go off one after another,
// each a fixed delay after the one before (the first a delay after the start).
#include <vector>

#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "track/explosion.h"

class BombTrigger : public eng::Component {
  public:
    std::vector<eng::Ref<Explosion>> explosions;  // in the order they go off
    float delayBetweenExplosions = 0;
    bool isExploded = false;

    static void Describe(eng::TypeBuilder<BombTrigger>& t);

    void OnTriggerEnter(eng::Collider& other) override;
    // Starts the blasts without a contact, even if they have run before.
    void Exploding();
    eng::Routine Boom();
};
