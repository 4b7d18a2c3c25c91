// The missile in flight through the level's physics: where it starts and how it flies, what every
// enemy it touches suffers, and what only its first contact brings.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include "camera/camera_manager.h"
#include "platform/core/transform.h"
#include "platform/presentation/virtual_camera_parts.h"
#include "powers/missile.h"
#include "powers/missile_launcher.h"
#include "powers_level.h"

namespace {

using powers_test::PowersLevel;

class MissileTest : public PowersLevel {
  protected:
    Missile& Fire(eng::Vec3 target) {
        Missile* missile = game().missileLauncher.Get()->LaunchMissile(target);
        EXPECT_NE(missile, nullptr);
        return *missile;
    }
    eng::Vec3 Start() { return rig().transform().position() + eng::Vec3(0, 10, 0); }
    int Blasts() {
        int n = 0;
        world.Visit([&](eng::Entity& e) {
            n += e.name() == "Blast";
            return false;
        });
        return n;
    }
    static bool Thrown(const Enemy_Base& e) { return e.DoUpdate == &Enemy_Base::Explode; }
    float ShakeGain() {
        return CameraManager::instance.Get()->currentVirtualCameraNoise.Get()->amplitudeGain;
    }
};

TEST_F(MissileTest, ItStartsAboveTheLeaderAndFliesStraightAtThePointEvenBehindIt) {
    // The rig faces +x; these points lie ahead, behind and to the side of it.
    const eng::Vec3 targets[] = {{20, 0, 5}, {-12, 0, 5}, {3, 0, -20}};
    for (eng::Vec3 target : targets) {
        SCOPED_TRACE(target.x);
        Missile& missile = Fire(target);
        const eng::Vec3 start = Start();
        const eng::Vec3 way = glm::normalize(target - start);
        EXPECT_LT(glm::distance(missile.transform().position(), start), 1e-4f);
        Frames(20);
        const eng::Vec3 flown = missile.transform().position() - start;
        EXPECT_NEAR(glm::length(flown), 20.0f * 20 / 60, 0.02f) << "speedFactor units a second";
        EXPECT_GT(glm::dot(glm::normalize(flown), way), 0.9999f) << "on the line to the point";
        world.Destroy(missile.entity());
        Frames(1);
    }
}

TEST_F(MissileTest, EveryEnemyOnTheWayIsFlungButOnlyTheFirstContactExplodes) {
    const eng::Vec3 target{3, 0, 25};
    const eng::Vec3 start = Start();
    auto along = [&](float f) { return start + (target - start) * f; };
    Normal_Enemy& first = AddEnemy("First", along(0.3f));
    Normal_Enemy& second = AddEnemy("Second", along(0.45f));
    Titan_Enemy& titan = AddEnemy<Titan_Enemy>("Titan", along(0.6f), 10);
    Missile& missile = Fire(target);
    eng::Ref<Missile> alive = &missile;

    int frames = 0;
    while (!missile.exploded && frames < 120) Frames(1), ++frames;
    ASSERT_TRUE(missile.exploded) << "the first enemy is met within two seconds";
    EXPECT_TRUE(Thrown(first));
    EXPECT_FALSE(Thrown(second));
    ASSERT_EQ(Blasts(), 1);
    eng::Entity* blast = world.FindByName("Blast");
    EXPECT_LT(glm::distance(blast->transform().position(), target), 0.05f)
        << "where the flight line meets the ground";
    Frames(10);
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.1f) << "slow motion";
    EXPECT_GT(ShakeGain(), 0) << "the camera shakes";

    // On through the slow motion: the others are flung too, with nothing more.
    Frames(300);
    EXPECT_TRUE(Thrown(second));
    EXPECT_FALSE(Thrown(titan)) << "titans are not thrown";
    EXPECT_FLOAT_EQ(titan.currentHealth, 5) << "half its full health instead";
    EXPECT_EQ(Blasts(), 1);
    EXPECT_TRUE(alive) << "a second of game time is ten real ones at this speed";

    // One game second after the explosion: gone, and the time scale eased back.
    Frames(400);
    EXPECT_FALSE(alive);
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
}

TEST_F(MissileTest, WithNoGroundAheadItIsMarkedExplodedAndFliesOn) {
    // Level flight at 10 units up: the ray along it meets no ground.
    const eng::Vec3 target = Start() + eng::Vec3(100, 0, 0);
    Normal_Enemy& enemy = AddEnemy("InTheWay", Start() + eng::Vec3(4, 0, 0));
    Missile& missile = Fire(target);
    eng::Ref<Missile> alive = &missile;
    Frames(30);
    ASSERT_TRUE(missile.exploded);
    EXPECT_TRUE(Thrown(enemy));
    EXPECT_EQ(Blasts(), 0);
    EXPECT_FLOAT_EQ(ShakeGain(), 0);

    const float x = missile.transform().position().x;
    Frames(1200);
    EXPECT_TRUE(alive) << "nothing removes it";
    EXPECT_GT(missile.transform().position().x, x + 1) << "it flies on";
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.1f) << "and nothing restores the time scale";
}

}  // namespace
