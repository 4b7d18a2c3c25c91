/*
 * Gives the obstacle's move to each squad member or enemy that enters, and adds a camera effect
 * for a leader. OnFirstFrame picks the camera method from the parkour field once and stores it in
 * OnParkour, which OnTriggerEnter later calls. Changing the field after that changes the move but
 * not the camera effect.
 */
#include "track/parkour.h"

#include "camera/camera_manager.h"
#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

void Parkour::Describe(eng::TypeBuilder<Parkour>& t) {
    t.Field("parkour", &Parkour::parkour).Doc("move played: RunningSlide, BigJump, Vault or JogJump");
}

void Parkour::OnFirstFrame() {
    // Leaves a callable that does nothing when there is no camera manager to bind.
    OnParkour = [] {};
    using Effect = void (CameraManager::*)();
    Effect effect = nullptr;
    switch (parkour) {
        case ParkourObstacles::RunningSlide:
            effect = &CameraManager::SlideCameraEffect;
            break;
        case ParkourObstacles::BigJump:
            effect = &CameraManager::BigJumpCameraEffect;
            break;
        case ParkourObstacles::Vault:
            effect = &CameraManager::ValutCameraEffect;
            break;
        case ParkourObstacles::JogJump:
            effect = &CameraManager::GapCameraEffect;
            break;
    }
    // Bound to the manager of this moment; once it is gone the effect does nothing.
    eng::Ref<CameraManager> cameras = CameraManager::instance;
    if (effect && cameras.Get())
        OnParkour = [cameras, effect] {
            if (CameraManager* manager = cameras.Get()) (manager->*effect)();
        };
}

void Parkour::OnTriggerEnter(eng::Collider& other) {
    if (Player_Base* member = other.entity().Get<Player_Base>()) {
        member->Parkour(parkour);
        // Without the leader test a squad of five would set the effect off five times, once for
        // each member entering.
        if (member->isLeader && OnParkour) OnParkour();
    } else if (Enemy_Base* enemy = other.entity().Get<Enemy_Base>()) {
        enemy->Parkour(parkour);
    }
}
