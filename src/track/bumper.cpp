#include "track/bumper.h"

#include "enemies/enemy_base.h"
#include "platform/physics/collider.h"

void Bumper::Describe(eng::TypeBuilder<Bumper>& t) {
    t.Field("bumperSpeed", &Bumper::bumperSpeed)
        .Field("bumperDuration", &Bumper::bumperDuration, eng::AtLeast(0));
}

void Bumper::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (enemy && !enemy->isTitan) enemy->LerpSpeed(bumperSpeed, bumperDuration);
}
