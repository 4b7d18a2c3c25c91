#include "squad/follower.h"

void Follower::Describe(eng::TypeBuilder<Follower>& t) {
    t.Base<Player_Base>();
}

void Follower::OnFrame() {}
void Follower::Shoot() {}
void Follower::Die() {}
