/*
 * Ends the run through two separate contacts. The leader's arrival marks the final stage and
 * starts Cover, which waits, regroups the squad and then idles it; the arrival of an ITurn object
 * stops that object at once and switches the camera. The managers are looked up at each use, and
 * one that is absent is skipped.
 */
#include "track/end_point.h"

#include "camera/camera_manager.h"
#include "enemies/spawn_manager.h"
#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/formation.h"
#include "squad/i_turn.h"
#include "squad/player_base.h"
#include "track/translate.h"

void EndPoint::Describe(eng::TypeBuilder<EndPoint>& t) {
    t.Field("Seconds", &EndPoint::Seconds).Doc("seconds from the leader's arrival to the squad taking cover");
}

void EndPoint::OnTriggerEnter(eng::Collider& other) {
    eng::Entity& entered = other.entity();
    const Player_Base* member = entered.Get<Player_Base>();
    if (member && member->isLeader) {
        if (Translate* slide = entered.GetInChildren<Translate>(false)) slide->turnOff = true;
        if (GameManager* gm = GameManager::instance.Get()) gm->isFinalStage = true;
        world().routines().Start(*this, Cover(), "Cover");
    }
    // Not an else branch: an entity that is both the leader and an ITurn gets both treatments.
    if (ITurn* turned = entered.Get<ITurn>()) {
        turned->SetMustStop(true);
        if (CameraManager* cameras = CameraManager::instance.Get()) cameras->TurnOnVcamEndGame();
        if (Formation* formation = Formation::instance.Get())
            formation->SetCurrentFormation(Formations::Squad);
        if (SpawnManager* spawns = SpawnManager::instance.Get()) spawns->DisableMovement();
    }
}

eng::Routine EndPoint::Cover() {
    co_await eng::WaitSeconds{Seconds};
    // Looked up after the wait, since the formation may have gone in the meantime.
    if (Formation* formation = Formation::instance.Get()) {
        formation->SetCurrentFormation(Formations::Squad);
        formation->RegroupPlayers();
    }
    if (GameManager* gm = GameManager::instance.Get()) gm->IdleIt();
}
