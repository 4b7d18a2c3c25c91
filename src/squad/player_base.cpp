#include "squad/player_base.h"

#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/base/mathx.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "powers/super_power_slider.h"
#include "squad/animation_manager.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"
#include "weapons/gun_base.h"

namespace {

constexpr size_t kGunCapacity = 10;
constexpr float kShieldFadeSeconds = 0.1f;
// Shield materials fade to 255, not 1: the look is fully opaque long before the end.
constexpr float kShieldShownAlpha = 255;
constexpr int kParkourMeterValue = 2;

}  // namespace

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

Player_Base* Player_Base::Leader() {
    GameData* data = GameData::instance.Get();
    if (!data || data->allPlayers.empty()) return nullptr;
    return data->allPlayers.front().Get();
}

bool Player_Base::GameRunning() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->gameStarted;
}

void Player_Base::OnCreate() {
    animManager = entity().Get<AnimationManager>();
    currentGun = entity().GetInChildren<Gun_Base>();
    rb = entity().Get<eng::Rigidbody>();

    allGuns.clear();
    allGuns.reserve(kGunCapacity);
    reloadTime = 0;

    if (GameData* data = GameData::instance.Get()) {
        eng::Entity* place = gunAttachmentPlace.Get();
        for (const eng::EntityRef& prefab : data->gunsPrefabs) {
            const eng::Entity* source = prefab.Get();
            if (!source) continue;
            eng::Entity& copy = world().Copy(*source, place);
            copy.transform().SetLocalPosition(eng::Vec3(0));
            copy.transform().SetLocalEulerAngles(eng::Vec3(0));
            copy.transform().SetLocalScale(eng::Vec3(1));
            copy.SetActive(false);
            if (Gun_Base* gun = copy.GetInChildren<Gun_Base>(true)) allGuns.emplace_back(gun);
        }
    }

    // Followers take the leader's kind; before any leader exists a member keeps its own.
    Player_Base* leader = Leader();
    SwitchGun(isLeader || !leader ? acitveGun : leader->acitveGun);
}

void Player_Base::OnEnable() {
    if (isLeader) return;
    Player_Base* leader = Leader();
    if (!leader || leader == this) return;
    SwitchGun(leader->acitveGun);
    Gun_Base* own = currentGun.Get();
    const Gun_Base* theirs = leader->currentGun.Get();
    if (own && theirs) {
        own->maxFireRate = theirs->maxFireRate;
        own->minFireRate = theirs->minFireRate;
    }
    SetActiveShield(false);
}

void Player_Base::OnObjectSpawn() {
    isAlive = true;
    currentHealth = maxHealth;
}

void Player_Base::Move() {
    eng::Entity* target = moveTarget.Get();
    if (!target || !GameRunning()) return;
    if (eng::Rigidbody* body = rb.Get())
        body->SetVelocity((target->transform().position() - transform().position()) * moveSpeed);
    if (eng::Entity* rig = GameManager::instance->mainPlayer.Get())
        transform().SetLocalEulerAngles(rig->transform().eulerAngles());
}

eng::Entity& Player_Base::GunHolder(Gun_Base& gun) const {
    eng::Entity* holder = gun.entity().parent();
    // A gun sitting on its template's root is shown and hidden by itself.
    if (!holder || holder == gunAttachmentPlace.Get()) return gun.entity();
    return *holder;
}

void Player_Base::SwitchGun(GunType _gun) {
    previousGun = acitveGun;
    for (const eng::Ref<Gun_Base>& ref : allGuns) {
        Gun_Base* gun = ref.Get();
        if (!gun) continue;
        if (gun->gunType == _gun) {
            GunHolder(*gun).SetActive(true);
            currentGun = gun;
            SetAcitveGun(_gun);
        } else {
            GunHolder(*gun).SetActive(false);
        }
    }
}

void Player_Base::SetActiveShield(bool _state) {
    if (isLeader) return;
    const float alpha = _state ? kShieldShownAlpha : 0.0f;
    eng::Ref<Player_Base> self(this);
    for (size_t i = 0; i < shieldMats.size(); ++i) {
        auto get = [self, i] {
            Player_Base* p = self.Get();
            return p && i < p->shieldMats.size() ? p->shieldMats[i] : eng::Color{};
        };
        auto set = [self, i](eng::Color c) {
            Player_Base* p = self.Get();
            if (p && i < p->shieldMats.size()) p->shieldMats[i] = c;
        };
        world().tweens().Alpha(get, set, alpha, kShieldFadeSeconds).SetTarget(entity().ref());
    }
    hasShield = _state;
}

void Player_Base::TakeDamage(float amount) {
    if (hasShield) {
        SetActiveShield(false);
        return;
    }
    if (currentHealth - amount > 0) {
        currentHealth -= amount;
        return;
    }
    Die();
}

void Player_Base::Parkour(ParkourObstacles parkour) {
    AnimationManager* anim = animManager.Get();
    void (AnimationManager::*trigger)() = nullptr;
    switch (parkour) {
        case ParkourObstacles::RunningSlide:
            trigger = &AnimationManager::TriggerRunningSlide;
            break;
        case ParkourObstacles::BigJump:
            trigger = &AnimationManager::TriggerBigJump;
            break;
        case ParkourObstacles::Vault:
            trigger = &AnimationManager::TriggerVault;
            break;
        case ParkourObstacles::JogJump:
            trigger = &AnimationManager::TriggerJog;
            break;
    }
    if (!trigger) return;

    world().routines().Start(*this, IKWithDelay(0), "IKWithDelay");
    if (KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get())
        if (HUDPage* hud = ui->HUDPage.Get())
            if (SuperPower_Slider* meter = hud->superPowerManager.Get())
                meter->AddValueSuperPowerSlider(kParkourMeterValue);
    if (anim) (anim->*trigger)();
    world().routines().Start(*this, IKWithDelay(1), "IKWithDelay");
}

eng::Routine Player_Base::IKWithDelay(float delay) {
    co_await eng::WaitSeconds{delay};
    if (eng::IKRig* rig = rigBuilder.Get()) rig->SetEnabled(!rig->enabled());
}
