#include "squad/player_base.h"

void Player_Base::Describe(eng::TypeBuilder<Player_Base>& t) {
    t.Field("maxHealth", &Player_Base::maxHealth)
        .Field("moveSpeed", &Player_Base::moveSpeed)
        .Field("isLeader", &Player_Base::isLeader)
        .Field("shieldMats", &Player_Base::shieldMats)
        .Field("gunAttachmentPlace", &Player_Base::gunAttachmentPlace)
        .Field("acitveGun", &Player_Base::acitveGun)
        .Field("bloodParticle", &Player_Base::bloodParticle)
        .Field("rigBuilder", &Player_Base::rigBuilder)
        .Field("handTarget", &Player_Base::handTarget)
        .Property("AcitveGun", &Player_Base::AcitveGun)
        .Property("hasShield", &Player_Base::HasShield)
        .Property("currentHealth", &Player_Base::CurrentHealth)
        .Property("reloadTime", &Player_Base::ReloadTime)
        .Property("isAlive", &Player_Base::IsAlive)
        .Property("previousGun", &Player_Base::PreviousGun)
        .Method("SwitchGun", &Player_Base::SwitchGun)
        .Method("SetActiveShield", &Player_Base::SetActiveShield)
        .Method("TakeDamage", &Player_Base::TakeDamage)
        .Method("Parkour", &Player_Base::Parkour)
        .Method("Die", &Player_Base::Die);
}

void Player_Base::OnCreate() {}
void Player_Base::OnEnable() {}
void Player_Base::Move() {}
void Player_Base::Parkour(ParkourObstacles) {}
void Player_Base::TakeDamage(float) {}
void Player_Base::SwitchGun(GunType) {}
void Player_Base::SetActiveShield(bool) {}
eng::Routine Player_Base::IKWithDelay(float delay) {
    co_await eng::WaitSeconds{delay};
}
void Player_Base::OnObjectSpawn() {}
