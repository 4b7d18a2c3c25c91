/*
 * Gives a squad member its guns, shield, health, movement and obstacle moves. Creation copies each
 * gun prefab under the attachment place, and switching guns then only shows one copy and hides the
 * others. The leader, entry 0 of the registry's allPlayers, is the model for the rest: followers
 * take their gun kind from it when created, and gun kind plus fire rates each time they are
 * enabled. Health and the alive flag are reset separately, in the spawn callback. Shooting and
 * dying are left to derived classes.
 */
#include "squad/player_base.h"

#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "powers/super_power_slider.h"
#include "squad/animation_manager.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"
#include "weapons/gun_base.h"

namespace {

// Only reserves room in allGuns; with more prefabs than this the vector simply grows.
constexpr size_t kGunCapacity = 10;
constexpr float kShieldFadeSeconds = 0.1f;
// Shield materials fade to 255, not 1: the look is fully opaque long before the end.
constexpr float kShieldShownAlpha = 255;
constexpr int kParkourMeterValue = 2;

}  // namespace

void Player_Base::Describe(eng::TypeBuilder<Player_Base>& t) {
    t.Field("maxHealth", &Player_Base::maxHealth)
        .Doc("health given on every spawn")
        .Field("moveSpeed", &Player_Base::moveSpeed)
        .Doc("how fast the member closes on its formation point (velocity is the gap times this, per second)")
        .Field("isLeader", &Player_Base::isLeader)
        .Doc("true on the leader, whose death ends the run")
        .Field("shieldMats", &Player_Base::shieldMats)
        .Doc("colours of the shield look; only their alpha fades")
        .Field("gunAttachmentPlace", &Player_Base::gunAttachmentPlace)
        .Doc("where the member's guns are held")
        .Field("acitveGun", &Player_Base::acitveGun)
        .Doc("gun the member starts with")
        .Field("bloodParticle", &Player_Base::bloodParticle)
        .Doc("kept for the scene; nothing plays it")
        .Field("rigBuilder", &Player_Base::rigBuilder)
        .Doc("hand rig switched on and off around parkour moves")
        .Field("handTarget", &Player_Base::handTarget)
        .Doc("object the hands reach for")
        .Property("AcitveGun", &Player_Base::AcitveGun)
        .Doc("gun kind in use")
        .Property("hasShield", &Player_Base::HasShield)
        .Doc("true while the member carries a shield")
        .Property("currentHealth", &Player_Base::CurrentHealth)
        .Doc("health left")
        .Property("reloadTime", &Player_Base::ReloadTime)
        .Doc("seconds until the next shot")
        .Property("isAlive", &Player_Base::IsAlive)
        .Doc("true from spawn until death")
        .Property("previousGun", &Player_Base::PreviousGun)
        .Doc("gun kind in use before the last switch")
        .Method("SwitchGun", &Player_Base::SwitchGun)
        .Doc("shows and uses the gun of the given kind")
        .Method("SetActiveShield", &Player_Base::SetActiveShield)
        .Doc("fades the shield look in (true) or out (false)")
        .Method("TakeDamage", &Player_Base::TakeDamage)
        .Doc("takes the given amount off the health; at 0 the member dies")
        .Method("Parkour", &Player_Base::Parkour)
        .Doc("plays the move of the given obstacle")
        .Method("Die", &Player_Base::Die)
        .Doc("kills the member at once");
}

// Null while allPlayers is empty, and also when its first reference no longer resolves, so callers
// must check the result.
Player_Base* Player_Base::Leader() {
    GameData* data = GameData::instance.Get();
    if (!data || data->allPlayers.empty()) return nullptr;
    return data->allPlayers.front().Get();
}

bool Player_Base::GameRunning() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->gameStarted;
}

// Component references are fetched first and the guns built next, because the closing SwitchGun
// searches allGuns and can only show a copy that is already in the list.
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
            // Parenting the copy to the attachment place and then clearing its local pose puts it
            // exactly on that place, whatever pose the prefab was saved with. It starts hidden, so
            // only the gun picked by SwitchGun shows.
            eng::Entity& copy = world().Copy(*source, place);
            copy.transform().SetLocalPosition(eng::Vec3(0));
            copy.transform().SetLocalEulerAngles(eng::Vec3(0));
            copy.transform().SetLocalScale(eng::Vec3(1));
            copy.SetActive(false);
            // The copy was deactivated just above, so the search is told to look at inactive
            // objects too. A prefab without a Gun_Base stays hidden and never enters allGuns.
            if (Gun_Base* gun = copy.GetInChildren<Gun_Base>(true)) allGuns.emplace_back(gun);
        }
    }

    // Followers take the leader's kind; before any leader exists a member keeps its own.
    Player_Base* leader = Leader();
    SwitchGun(isLeader || !leader ? acitveGun : leader->acitveGun);
}

// Brings a follower in line with the leader each time it is enabled, since the leader may have
// changed guns or fire rates while this member was inactive. The switch comes first because it
// sets currentGun, whose rates are then overwritten. Without a leader nothing is changed, the
// shield included.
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

// Steers by velocity instead of setting the position: with a gap of 0.5 and moveSpeed 10 the body
// gets speed 5, and it slows as the gap closes. When there is no target or the run is not on, the
// body's velocity is left as it was.
void Player_Base::Move() {
    eng::Entity* target = moveTarget.Get();
    if (!target || !GameRunning()) return;
    if (eng::Rigidbody* body = rb.Get())
        body->SetVelocity((target->transform().position() - transform().position()) * moveSpeed);
    // GameManager::instance needs no null check here, because GameRunning has just returned true
    // and does so only when the instance exists.
    if (eng::Entity* rig = GameManager::instance->mainPlayer.Get())
        transform().SetLocalEulerAngles(rig->transform().eulerAngles());
}

// A gun component may sit on its copy's root or directly under it. In the second case the parent
// is returned, because OnCreate deactivated the root and enabling the child alone would not show
// it.
eng::Entity& Player_Base::GunHolder(Gun_Base& gun) const {
    eng::Entity* holder = gun.entity().parent();
    // A gun sitting on its template's root is shown and hidden by itself.
    if (!holder || holder == gunAttachmentPlace.Get()) return gun.entity();
    return *holder;
}

void Player_Base::SwitchGun(GunType _gun) {
    // Saved before the loop, since SetAcitveGun overwrites acitveGun on a match. Switching to the
    // kind already in use therefore makes previousGun equal to the current kind.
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

// Starts one alpha tween per shield colour. hasShield changes at once, without waiting for the
// fade, so damage rules follow the new state immediately.
void Player_Base::SetActiveShield(bool _state) {
    if (isLeader) return;
    const float alpha = _state ? kShieldShownAlpha : 0.0f;
    // The tween callbacks run after this method has returned, so they capture a reference and an
    // index and check both on every call. A raw pointer or a reference into shieldMats could
    // dangle by then.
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

// A shield absorbs one whole hit, whatever its size, and is used up by it. Otherwise health must
// stay above 0 to survive: 10 health minus 4 leaves 6, while a hit of 10 calls Die. The fatal hit
// is not subtracted, so currentHealth keeps its last positive value.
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
    // A pointer to the chosen trigger lets the shared steps below be written once. It stays null
    // for a value outside the four cases, and then the meter and the hand rig are left alone too.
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

    // First of two flips of the hand rig, the second coming one second later. Together they
    // restore the starting state: an enabled rig goes off for the move and then on again.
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
    // The rig is looked up after the wait, so one that disappeared in the meantime is skipped. The
    // flag is inverted, not set, so calls must come in pairs to leave it unchanged.
    if (eng::IKRig* rig = rigBuilder.Get()) rig->SetEnabled(!rig->enabled());
}
