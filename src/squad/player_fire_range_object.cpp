#include "squad/player_fire_range_object.h"

void PlayerFireRangeObject::Describe(eng::TypeBuilder<PlayerFireRangeObject>& t) {
    t.Property("inSightCount", &PlayerFireRangeObject::inSightCount);
}

void PlayerFireRangeObject::OnCreate() {}
void PlayerFireRangeObject::OnTriggerEnter(eng::Collider&) {}
void PlayerFireRangeObject::OnTriggerStay(eng::Collider&) {}
void PlayerFireRangeObject::OnTriggerExit(eng::Collider&) {}
eng::Transform* PlayerFireRangeObject::GetClosestEnemy() const {
    return nullptr;
}
void PlayerFireRangeObject::RemoveFirst(const Enemy_Base*) {}
