#include "track/titan_turn.h"

#include "enemies/enemy_base.h"
#include "platform/collider.h"
#include "platform/random.h"
#include "platform/tween_shortcuts.h"

void TitanTurn::Describe(eng::TypeBuilder<TitanTurn>& t) {
    t.Field("angle", &TitanTurn::angle).Field("delay", &TitanTurn::delay).Field("d", &TitanTurn::d);
}

void TitanTurn::OnTriggerEnter(eng::Collider& other) {
    d = eng::Rng().Range(delay.x, delay.y);
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (!enemy || !enemy->isTitan) return;
    enemy->canChase = true;
    eng::TweenRotation(enemy->transform(), angle, d);
}
