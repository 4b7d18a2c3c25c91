/*
 * Checks the lists that the sight volume and the static EnemyList keep of enemies. A collider
 * entering the volume adds an entry for its enemy, one leaving removes a single entry, and a death
 * drops all of that enemy's entries at once. The first test moves enemies through real physics
 * frames, while the second calls the trigger handlers directly to control their order. The
 * EnemyList test builds its own world instead of using the fixture.
 */
#include "enemies/enemy_sight.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/enemy_list.h"
#include "runner_fixture.h"

namespace runner_testing {
namespace {

using eng::Vec3;
using Entries = std::vector<eng::Ref<Enemy_Base>>;

class EnemySightTest : public RunnerFixture {};

TEST_F(EnemySightTest, ListsEachEnteringColliderAndDropsEveryEntryOfTheDead) {
    const Vec3 inside = sightObject->transform().position();
    // Well outside the volume, which is 40 wide and centred on x = 0, so nothing is listed at
    // first.
    const Vec3 far(200, 0, 0);
    // Two colliders of one enemy: a wide one and a narrow one.
    Normal_Enemy& enemy = MakeEnemy("Grunt", far);
    eng::CapsuleCollider& wide = *enemy.entity().Get<eng::CapsuleCollider>();
    wide.direction = 0;  // along x, 6 long
    wide.height = 6;
    enemy.entity().Add<eng::CapsuleCollider>();
    Normal_Enemy& other = MakeEnemy("Other", far + Vec3(0, 0, 20));
    Frames(1);
    EXPECT_FALSE(sight->hordeInitialized);

    enemy.transform().SetPosition(inside);
    Frames(1);
    EXPECT_EQ(sight->inSightEnemies, (Entries{&enemy, &enemy})) << "one entry per collider";
    EXPECT_TRUE(sight->hordeInitialized);

    // Only the narrow collider leaves the volume (its edge is at x = 20).
    enemy.transform().SetPosition(inside + Vec3(21.5f, 0, 0));
    // The wide capsule reaches 3 to each side and spans x = 18.5 to 24.5, so it still overlaps the
    // volume and its entry stays.
    Frames(1);
    EXPECT_EQ(sight->inSightEnemies, (Entries{&enemy}));

    enemy.transform().SetPosition(inside);
    other.transform().SetPosition(inside + Vec3(0, 0, 5));
    Frames(1);
    EXPECT_EQ(sight->inSightEnemies, (Entries{&enemy, &enemy, &other}));

    enemy.TakeDamage(100);
    EXPECT_EQ(sight->inSightEnemies, (Entries{&other}));
    other.TakeDamage(100);
    EXPECT_TRUE(sight->inSightEnemies.empty());
    EXPECT_TRUE(sight->hordeInitialized) << "deaths do not reset the horde flag";
}

TEST_F(EnemySightTest, TheHordeFlagFollowsLivingEntriesAndEmptyingLeaves) {
    Normal_Enemy& a = MakeEnemy("A", Vec3(0));
    Normal_Enemy& b = MakeEnemy("B", Vec3(0));
    Normal_Enemy& dead = MakeEnemy("Dead", Vec3(0));
    dead.TakeDamage(100);
    eng::Collider& ca = *a.coll;
    eng::Collider& cb = *b.coll;
    eng::Collider& cd = *dead.coll;
    eng::Entity& wall = world.Create("Wall");
    eng::Collider& plain = wall.Add<eng::BoxCollider>();

    sight->OnTriggerEnter(cd);
    sight->OnTriggerEnter(plain);
    EXPECT_TRUE(sight->inSightEnemies.empty()) << "neither the dead nor non-enemies are listed";
    EXPECT_FALSE(sight->hordeInitialized);

    sight->OnTriggerEnter(ca);
    sight->OnTriggerEnter(cb);
    sight->OnTriggerExit(plain);
    EXPECT_TRUE(sight->hordeInitialized);
    sight->OnTriggerExit(ca);
    EXPECT_EQ(sight->inSightEnemies, (Entries{&b}));
    EXPECT_TRUE(sight->hordeInitialized) << "still one in sight";
    // Empties the list without touching the flag: only a collider leaving while no living entry
    // remains clears it, as the last exit shows.
    sight->DeleteEnemyFromList(&b);
    EXPECT_TRUE(sight->hordeInitialized);
    // An enemy that is not listed leaving an empty volume still clears the flag, dead or not.
    sight->OnTriggerExit(cd);
    EXPECT_FALSE(sight->hordeInitialized);
}

TEST(EnemyListTest, CountsSubscriptionsAndReportsStrangers) {
    eng::LogCapture log;
    eng::World world;
    eng::Entity& e = world.Create("A");
    e.Add<eng::BoxCollider>();
    Normal_Enemy& a = e.Add<Normal_Enemy>();
    Normal_Enemy& b = world.Create("B").Add<Normal_Enemy>();
    // The list is static, so an entry can be made with no component present; creating the
    // component has to discard it.
    EnemyList::Subscribe(&a);  // left over from before the list's component exists
    world.Create("List").Add<EnemyList>();
    EXPECT_EQ(EnemyList::GetCount(), 0) << "a new list component starts empty";

    EnemyList::Subscribe(&a);
    EnemyList::Subscribe(&b);
    EnemyList::Subscribe(&a);
    EXPECT_EQ(EnemyList::GetCount(), 3);
    // The entries are a, b, a; removing the first match leaves b, a.
    EnemyList::Unsubscribe(&a);
    EXPECT_EQ(EnemyList::enemyList, (Entries{&b, &a})) << "the first entry goes";
    EnemyList::Unsubscribe(&b);
    // The first call took the only entry of b, so this one finds none: it logs the error and
    // leaves the count at 1.
    EnemyList::Unsubscribe(&b);
    EXPECT_EQ(EnemyList::GetCount(), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "[EnemyList] this enemy doesn't contains in the list"));
    EXPECT_EQ(log.Lines().size(), 1u);
    // The static list outlives this test's world, so entries left here would point at destroyed
    // enemies.
    EnemyList::enemyList.clear();
}

}  // namespace
}  // namespace runner_testing
