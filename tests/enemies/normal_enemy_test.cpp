// Ordinary enemies: a touch costs a squad member one point whether the enemy's collider is solid
// or a trigger, but not once the enemy is thrown or dead; parkour moves map to their triggers.
#include "enemies/normal_enemy.h"

#include <gtest/gtest.h>

#include <string>

#include "runner_fixture.h"

namespace runner_testing {
namespace {

using eng::Vec3;

class NormalEnemyTest : public RunnerFixture {
  protected:
    // A member with a moving body and a solid capsule, standing still (the run is not started).
    Follower& MakeMember(const std::string& name, Vec3 at, float health) {
        eng::Entity& m = world.Create(name);
        m.SetTag("Player");
        m.transform().SetPosition(at);
        m.Add<eng::Rigidbody>().useGravity = false;
        m.Add<eng::CapsuleCollider>();
        Follower& member = m.Add<Follower>();
        member.currentHealth = health;
        return member;
    }
};

TEST_F(NormalEnemyTest, ATouchCostsTheMemberOnePointWhileTheEnemysColliderIsOn) {
    enum class Before { Nothing, Thrown, Dead };
    struct Case {
        const char* what;
        bool triggerCollider;
        Before before;
        float healthAfter;
    };
    const Case cases[] = {
        {"solid collider", false, Before::Nothing, 4},
        {"trigger collider", true, Before::Nothing, 4},
        {"thrown, solid", false, Before::Thrown, 5},
        {"thrown, trigger", true, Before::Thrown, 5},
        {"dead", false, Before::Dead, 5},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 20;
        Follower& member = MakeMember("Member", Vec3(x, 0, 5), 5);
        Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(x, 0, -5), 3);
        enemy.coll->isTrigger = c.triggerCollider;
        // Once the enemy is out of the fight, an extra collider that stays on still touches the
        // member: contacts go with the enemy's own collider only.
        if (c.before != Before::Nothing) enemy.entity().Add<eng::SphereCollider>().radius = 0.5f;
        enemy.explodeTime = 10;
        Frames(1);
        gm->gameStarted = true;
        if (c.before == Before::Thrown) enemy.DoExplosionAim(Vec3(x, 0, -8));
        if (c.before == Before::Dead) enemy.TakeDamage(3);
        Frames(1);
        gm->gameStarted = false;
        enemy.transform().SetPosition(Vec3(x, 0, 5));
        Frames(3);
        EXPECT_FLOAT_EQ(member.currentHealth, c.healthAfter);
        EXPECT_EQ(enemy.isAlive, c.before != Before::Dead) << "the enemy is not hurt";
        if (c.before == Before::Nothing) {
            EXPECT_FLOAT_EQ(enemy.currentHealth, 3);
        }
    }
}

TEST_F(NormalEnemyTest, EachParkourMoveFiresItsOwnTriggerOnly) {
    struct Move {
        ParkourObstacles move;
        const char* trigger;
    };
    const Move moves[] = {{ParkourObstacles::RunningSlide, "RunningSlide"},
                          {ParkourObstacles::BigJump, "BigJump"},
                          {ParkourObstacles::Vault, "Vault"},
                          {ParkourObstacles::JogJump, "JogJump"}};
    int i = 0;
    for (const Move& m : moves) {
        SCOPED_TRACE(m.trigger);
        Normal_Enemy& enemy = MakeEnemy("Grunt" + std::to_string(i++), Vec3(0));
        const Vec3 before = enemy.transform().position();
        enemy.Parkour(m.move);
        const eng::Animator& animator = *enemy.entity().Get<eng::Animator>();
        for (const Move& other : moves)
            EXPECT_EQ(animator.IsTriggerSet(other.trigger), &other == &m) << other.trigger;
        EXPECT_EQ(enemy.transform().position(), before);
    }
}

}  // namespace
}  // namespace runner_testing
