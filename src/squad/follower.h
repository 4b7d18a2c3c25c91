#pragma once
// The concrete squad member, leader and followers alike.
#include "squad/player_base.h"

class Follower : public Player_Base {
  public:
    static void Describe(eng::TypeBuilder<Follower>& t);

    // Counts down the reload, shoots when it runs out, then chases the formation point.
    void OnFrame() override;
    // Fires the current gun at a random enemy in the game manager's sight volume.
    void Shoot() override;
    // Leaves the registry and the formation; the leader's death ends the run.
    void Die() override;
};
