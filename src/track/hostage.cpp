/*
 * Decides a hostage's fate by who touches it first. A squad member frees it: a follower is spawned
 * through the Formation and the hostage is destroyed. A titan, known by its tag, strikes it: the
 * camera shakes, the blood effect plays, isAlive_ turns false and a routine hides the hostage
 * shortly after.
 */
#include "track/hostage.h"

#include "camera/camera_manager.h"
#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/formation.h"
#include "squad/player_base.h"

namespace {
constexpr float kShakeSeconds = 0.3f;
constexpr float kHideAfterSeconds = 0.1f;
}  // namespace

void Hostage::Describe(eng::TypeBuilder<Hostage>& t) {
    t.Field("_rotation", &Hostage::_rotation)
        .Doc("Euler angles of the follower that replaces the freed hostage, in degrees")
        .Field("bloodParticle", &Hostage::bloodParticle)
        .Doc("effect shown when a titan strikes the hostage")
        .Property("IsAlive", &Hostage::IsAlive)
        .Doc("false once a titan has struck the hostage");
}

void Hostage::OnCreate() {
    isAlive_ = true;
}

void Hostage::OnTriggerEnter(eng::Collider& other) {
    // Once freed the hostage is gone, even though its object lasts to the end of the frame: a
    // second member touching it in the same step must not free it twice.
    if (entity().destroyPending()) return;
    const std::string tag = other.entity().tag();

    if (other.entity().Get<Player_Base>()) {
        if (Formation* formation = Formation::instance.Get()) {
            // The follower starts at the main rig's position, not at the hostage's; without a
            // GameManager or a rig it starts at the world origin.
            eng::Vec3 at(0);
            if (GameManager* gm = GameManager::instance.Get())
                if (eng::Entity* rig = gm->mainPlayer.Get()) at = rig->transform().position();
            formation->SpawnFollower(at, _rotation);
        }
        world().Destroy(entity());
    }

    if (tag == titanTag) {
        if (CameraManager* cameras = CameraManager::instance.Get()) cameras->StartCameraShake(kShakeSeconds);
        if (eng::ParticleEffect* blood = bloodParticle.Get()) {
            // The effect's object is switched on before it plays, and DeactivateParticle switches
            // it off again.
            blood->entity().SetActive(true);
            blood->Play();
        }
        world().routines().Start(*this, DeactivateParticle(), "DeactivateParticle");
        isAlive_ = false;
    }
}

eng::Routine Hostage::DeactivateParticle() {
    co_await eng::WaitSeconds{kHideAfterSeconds};
    // The effect is hidden separately because it need not be a child of the hostage; the handle is
    // resolved again since the effect may have gone during the wait.
    if (eng::ParticleEffect* blood = bloodParticle.Get()) blood->entity().SetActive(false);
    entity().SetActive(false);
}
