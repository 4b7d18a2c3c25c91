#pragma once
// A runner level as the squad sees it: the registry with one gun template per kind, the
// formation with its templates, the object pooler with a "Follower" pool, the sight volume and
// the game manager, which copies the rig and spawns the leader on creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy_base.h"
#include "enemies/enemy_sight.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/physics/collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/ik_rig.h"
#include "squad/animation_manager.h"
#include "squad/follower.h"
#include "squad/formation.h"
#include "squad/slide.h"
#include "weapons/gun_base.h"

namespace squad_testing {

inline constexpr double kFrame = 1.0 / 60;
inline constexpr int kSquadLayer = 11;

// A gun that remembers what it was asked to shoot at instead of taking bullets from a pool.
class RecordingGun : public Gun_Base {
  public:
    std::vector<eng::Vec3> shots;
    static void Describe(eng::TypeBuilder<RecordingGun>& t) { t.Base<Gun_Base>(); }
    void Shoot(eng::Transform& lookAt) override { shots.push_back(lookAt.position()); }
};

// The smallest enemy: dies on the spot.
class DummyEnemy : public Enemy_Base {
  public:
    static void Describe(eng::TypeBuilder<DummyEnemy>& t) { t.Base<Enemy_Base>(); }
    void Parkour(ParkourObstacles) override {}
    void Die() override { isAlive = false; }
};

struct LevelOptions {
    int followerPool = 12;
    // Gun kinds with a template, in template order; Min is left out so that a switch to it
    // finds no instance.
    std::vector<GunType> gunKinds{GunType::Pistol, GunType::Rifle, GunType::Uzi, GunType::Bazooka};
    GunType leaderGun = GunType::Rifle;
    float followerHealth = 3;
    float moveSpeed = 2;
    eng::Vec3 spawnAt{0, 0, 0};
};

class SquadLevel {
  public:
    SquadLevel() = default;
    SquadLevel(const SquadLevel&) = delete;
    SquadLevel& operator=(const SquadLevel&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }

    // Builds the level and runs its first frame, which fills the pools.
    void BuildLevel(const LevelOptions& options = {}) {
        world.layerNames[kSquadLayer] = "Squad";
        world.noInteraction.emplace_back("Squad", "Squad");
        eng::InstallEngineSystems(world);
        data = &world.Create("GameData").Add<GameData>();
        for (GunType kind : options.gunKinds) data->gunsPrefabs.emplace_back(&GunTemplate(kind));

        pointTemplate = &world.CreateTemplate("Point");
        leaderTemplate = &MemberTemplate("Leader", true, options);
        followerTemplate = &MemberTemplate("Follower", false, options);

        camHolder = &world.Create("CamHolder");
        pivotSecond = &world.Create("PivotSecond");
        rigTemplate = &world.CreateTemplate("Rig");
        rigTemplate->SetLayer(kSquadLayer);
        rigTemplate->Add<eng::Rigidbody>().isKinematic = true;
        rigTemplate->Add<eng::BoxCollider>();
        Slide& slide = rigTemplate->Add<Slide>();
        slide.AxisLimit = eng::Vec2(-2, 2);
        slide.touchRate = 4;
        slide.camHolder = camHolder;
        slide.pivotSecond = pivotSecond;

        eng::Entity& formationObject = world.Create("Formation");
        formationObject.SetActive(false);
        formation = &formationObject.Add<Formation>();
        formation->OtherPointPrefab = pointTemplate;
        formation->leaderPrefab = leaderTemplate;
        formation->followerPrefab = followerTemplate;
        formationObject.SetActive(true);

        eng::Entity& poolerObject = world.Create("Pooler");
        pooler = &poolerObject.Add<ObjectPooler>();
        pooler->pools.push_back(ObjectPooler::Pool{"Follower", followerTemplate, options.followerPool});

        sightObject = &world.Create("EnemySight");
        sight = &sightObject->Add<EnemySight>();

        eng::Entity& gmObject = world.Create("GameManager");
        gmObject.SetActive(false);
        gm = &gmObject.Add<GameManager>();
        gm->leaderPrefab = rigTemplate;
        gm->initSpawnPos = options.spawnAt;
        gmObject.SetActive(true);

        world.Frame(kFrame);
    }

    eng::Entity& rig() { return *gm->mainPlayer.Get(); }
    Player_Base& leader() { return *data->allPlayers.at(0).Get(); }
    Player_Base& member(size_t i) { return *data->allPlayers.at(i).Get(); }
    size_t squadSize() const { return data->allPlayers.size(); }

    void SpawnFollowers(int n) {
        for (int i = 0; i < n; ++i) formation->SpawnFollower(rig().transform().position(), eng::Vec3(0));
    }

    DummyEnemy& MakeEnemy(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = world.Create(name);
        e.SetTag("Enemy");
        e.transform().SetPosition(at);
        e.Add<eng::BoxCollider>();
        return e.Add<DummyEnemy>();
    }

    // A gun template: the root is shown and hidden, the gun sits on its child.
    eng::Entity& GunTemplate(GunType kind) {
        eng::Entity& root = world.CreateTemplate("Gun" + std::to_string(static_cast<int>(kind)));
        root.transform().SetLocalPosition(eng::Vec3(5, 5, 5));  // placement must be reset on copy
        eng::Entity& body = world.BuildEntity("Body", &root);
        RecordingGun& gun = body.Add<RecordingGun>();
        gun.gunType = kind;
        gun.minFireRate = 0.5f;
        gun.maxFireRate = 0.5f;
        return root;
    }

    // A soldier: body, model (its first child), gun attachment, hand target, IK rig, animator.
    eng::Entity& MemberTemplate(const std::string& name, bool isLeader, const LevelOptions& options) {
        eng::Entity& root = world.CreateTemplate(name);
        root.SetTag("Player");
        root.SetLayer(kSquadLayer);
        eng::Rigidbody& body = root.Add<eng::Rigidbody>();
        body.useGravity = false;
        root.Add<eng::CapsuleCollider>();
        eng::Entity& model = world.BuildEntity("Model", &root);
        model.transform().SetLocalScale(eng::Vec3(0.5f));
        eng::Entity& place = world.BuildEntity("GunPlace", &root);
        eng::Entity& hand = world.BuildEntity("HandTarget", &root);
        root.Add<eng::Animator>().states.push_back(eng::AnimatorState{"Run"});
        root.Add<AnimationManager>();
        eng::IKRig& ik = root.Add<eng::IKRig>();
        Follower& f = root.Add<Follower>();
        f.isLeader = isLeader;
        f.acitveGun = options.leaderGun;
        f.maxHealth = options.followerHealth;
        f.moveSpeed = options.moveSpeed;
        f.gunAttachmentPlace = &place;
        f.handTarget = &hand;
        f.rigBuilder = &ik;
        f.shieldMats = {eng::Color{0.2f, 0.4f, 0.8f, 0}, eng::Color{1, 1, 1, 0}};
        return root;
    }

    eng::LogCapture log;  // before the world: creation steps log
    eng::World world;
    GameData* data = nullptr;
    Formation* formation = nullptr;
    ObjectPooler* pooler = nullptr;
    eng::Entity* sightObject = nullptr;
    EnemySight* sight = nullptr;
    GameManager* gm = nullptr;
    eng::Entity* pointTemplate = nullptr;
    eng::Entity* leaderTemplate = nullptr;
    eng::Entity* followerTemplate = nullptr;
    eng::Entity* rigTemplate = nullptr;
    eng::Entity* camHolder = nullptr;
    eng::Entity* pivotSecond = nullptr;
};

class SquadFixture : public ::testing::Test, public SquadLevel {};

}  // namespace squad_testing
