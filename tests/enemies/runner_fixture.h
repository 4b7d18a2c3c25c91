#pragma once
// A small runner level for the weapons, enemies and camera tests: the registry, the game manager,
// the object pooler and the sight volume in a world with physics, plus builders for enemies,
// enemy templates, spawners, bullet templates and squad members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy_sight.h"
#include "enemies/enemy_spawner.h"
#include "enemies/normal_enemy.h"
#include "enemies/skinned_mesh_renderer.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/physics/collider.h"
#include "squad/animation_manager.h"
#include "squad/follower.h"

namespace runner_testing {

inline constexpr double kFrame = 1.0 / 60;
inline constexpr int kEnemyLayer = 12;

class RunnerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Layers are read when the physics starts.
        world.layerNames[0] = "Default";
        world.layerNames[kEnemyLayer] = "Enemies";
        eng::InstallEngineSystems(world);
        data = &world.Create("GameData").Add<GameData>();
        pooler = &world.Create("Pooler").Add<ObjectPooler>();
        sightObject = &world.Create("EnemySight");
        sightObject->transform().SetPosition(eng::Vec3(0, 0, 50));
        sightObject->Add<eng::BoxCollider>().size = eng::Vec3(40, 10, 40);
        sightObject->Get<eng::BoxCollider>()->isTrigger = true;
        sight = &sightObject->Add<EnemySight>();
        // The game manager finds the pooler and the sight volume on creation; it has no rig
        // template here, which it reports.
        gm = &world.Create("GameManager").Add<GameManager>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }

    // Adds a pool of `size` copies of `prefab`; built on the pooler's first frame.
    void AddPool(const std::string& tag, eng::Entity& prefab, int size) {
        ObjectPooler::Pool pool;
        pool.tag = tag;
        pool.prefab = &prefab;
        pool.size = size;
        pooler->pools.push_back(pool);
    }

    // An enemy in the scene with a solid capsule, a kinematic body (so the sight volume sees it),
    // a two-material skin and an animator with one state.
    Normal_Enemy& MakeEnemy(const std::string& name, eng::Vec3 at, float maxHealth = 3) {
        eng::Entity& e = world.Create(name);
        e.SetActive(false);  // creation steps wait for the fields
        e.transform().SetPosition(at);
        e.SetTag("Enemy");
        e.SetLayer(kEnemyLayer);
        e.Add<eng::Rigidbody>().isKinematic = true;
        e.Add<eng::CapsuleCollider>();
        eng::Animator& animator = e.Add<eng::Animator>();
        animator.states.push_back(eng::AnimatorState{"Run"});
        e.Add<AnimationManager>();
        SkinnedMeshRenderer& skin = e.Add<SkinnedMeshRenderer>();
        skin.materials = {eng::Color{}, eng::Color{}};
        Normal_Enemy& enemy = e.Add<Normal_Enemy>();
        enemy.maxHealth = maxHealth;
        enemy.skinnedMesh = &skin;
        enemy.dieColor = eng::Color{0.5f, 0.5f, 0.5f, 1};
        e.SetActive(true);
        data->allEnemies.emplace_back(&enemy);
        return enemy;
    }

    // A pooled-enemy template: the same make-up as MakeEnemy, outside the scene.
    eng::Entity& MakeEnemyTemplate(const std::string& name, float maxHealth = 3) {
        eng::Entity& t = world.CreateTemplate(name);
        t.SetTag("Enemy");
        t.SetLayer(kEnemyLayer);
        t.Add<eng::Rigidbody>().isKinematic = true;
        t.Add<eng::CapsuleCollider>();
        t.Add<eng::Animator>().states.push_back(eng::AnimatorState{"Run"});
        t.Add<AnimationManager>();
        t.Add<Normal_Enemy>().maxHealth = maxHealth;
        return t;
    }

    // A spawner of kind S at `at` facing `yaw` degrees, producing from the pool `tag`.
    template <class S = Enemy_Spawner>
    S& MakeSpawner(const std::string& name, eng::Vec3 at, float yaw = 0, const std::string& tag = "Grunt") {
        eng::Entity& e = world.Create(name);
        e.transform().SetPosition(at);
        e.transform().SetEulerAngles(eng::Vec3(0, yaw, 0));
        S& spawner = e.Add<S>();
        spawner.otherPrefabs = {tag};
        return spawner;
    }

    // Puts `n` bare members (no body, no gun) in the squad list.
    void FillSquad(int n) {
        for (int i = 0; i < n; ++i) data->allPlayers.emplace_back(&world.Create("Member").Add<Follower>());
    }

    // A bullet template of kind B: a kinematic body with a trigger sphere.
    template <class B>
    B& MakeBulletTemplate(const std::string& name, float speed, float radius = 0.25f) {
        eng::Entity& t = world.CreateTemplate(name);
        t.Add<eng::Rigidbody>().isKinematic = true;
        eng::SphereCollider& sphere = t.Add<eng::SphereCollider>();
        sphere.isTrigger = true;
        sphere.radius = radius;
        B& bullet = t.Add<B>();
        bullet.speed = speed;
        return bullet;
    }

    eng::LogCapture log;  // before the world: the game manager logs on creation
    eng::World world;
    GameData* data = nullptr;
    ObjectPooler* pooler = nullptr;
    eng::Entity* sightObject = nullptr;
    EnemySight* sight = nullptr;
    GameManager* gm = nullptr;
};

}  // namespace runner_testing
