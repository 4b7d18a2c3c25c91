// Formation points for the counts and arrangements of the squad: rings around the rig, rows
// behind a target, rebuilds that reuse points, and the squad joining and leaving.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/base/mathx.h"
#include "squad_fixture.h"

namespace squad_testing {
namespace {

// Positions near 200 are floats about 1.5e-5 apart, so subtracting an anchor leaves an error well
// below this limit.
constexpr float kTolerance = 1e-4f;

// Where point `index` of a circle build of `count` should be, relative to the rig, from the
// rule itself: rings of 8, 16, 32 ... at radii 0.5, 1.0, 1.5 ..., angle 2 pi i / n + 30 rad.
eng::Vec3 ExpectedCircleOffset(int count, int index) {
    // Goes outward ring by ring until one holds the index. For count 30 and index 25, ring 1 takes
    // 8 and ring 2 takes 16, so ring 3 starts at 24 with the remaining 6, and the point is its
    // second, at radius 1.5. The index must be below count; otherwise no ring holds it and the
    // loop never ends.
    int remaining = count, capacity = 8, ring = 1, first = 0;
    while (true) {
        const int n = std::min(capacity, remaining);
        if (index < first + n) {
            // The 30 is in radians, which comes to about 279 degrees after whole turns are taken
            // off.
            const double angle = 2 * 3.14159265358979 / n * (index - first) + 30.0;
            return eng::Vec3(std::cos(angle) * 0.5 * ring, 0, std::sin(angle) * 0.5 * ring);
        }
        first += n;
        remaining -= n;
        // Doubling n is as good as doubling the capacity, because a ring with more points after it
        // is full: 8, 16, 32.
        capacity = 2 * n;
        ++ring;
    }
}

// Checks each axis separately, so a failure shows which coordinate is off.
void ExpectNear(eng::Vec3 got, eng::Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTolerance) << what;
    EXPECT_NEAR(got.y, want.y, kTolerance) << what;
    EXPECT_NEAR(got.z, want.z, kTolerance) << what;
}

// A formation on its own: a rig object, no squad.
class FormationPoints : public ::testing::Test {
  protected:
    // The rig and the target stand far apart and away from the origin, so an offset from the wrong
    // anchor, or a local position taken for a world one, cannot match by chance.
    void SetUp() override {
        pointTemplate = &world.CreateTemplate("Point");
        rig = &world.Create("Rig");
        rig->transform().SetPosition(eng::Vec3(3, 1, 7));
        target = &world.Create("SquareTarget");
        target->transform().SetPosition(eng::Vec3(100, 0, 200));
        eng::Entity& object = world.Create("Formation");
        // Held inactive until the fields are assigned, so that the formation finds its references
        // set when it is activated.
        object.SetActive(false);
        formation = &object.Add<Formation>();
        formation->OtherPointPrefab = pointTemplate;
        formation->squareTarget = target;
        formation->leaderParent = rig;
        object.SetActive(true);
    }

    // Both positions are in world space, so the result is an offset along the world axes even when
    // the rig is turned. A missing point makes at() throw.
    eng::Vec3 PointOffset(size_t i) const {
        return formation->otherPoints.at(i)->transform().position() - rig->transform().position();
    }
    eng::Vec3 PointFromTarget(size_t i) const {
        return formation->otherPoints.at(i)->transform().position() - target->transform().position();
    }

    eng::World world;
    eng::Entity* pointTemplate = nullptr;
    eng::Entity* rig = nullptr;
    eng::Entity* target = nullptr;
    Formation* formation = nullptr;
};

// Activation alone leaves the formation empty; points first appear with a call that sets the
// count.
TEST_F(FormationPoints, CreationBuildsNothingAndRegistersTheSingleton) {
    EXPECT_EQ(Formation::instance.Get(), formation);
    EXPECT_EQ(formation->pointCount(), 0);
    EXPECT_EQ(formation->appliedValue, 0);
}

TEST_F(FormationPoints, CircleRingsForEachCount) {
    struct Case {
        int count;
        std::vector<int> ringSizes;
    };
    // The last ring takes what is left: 30 is 8 + 16 + 6, and 100 is 8 + 16 + 32 + 44. These sizes
    // are written out by hand, so they also check ExpectedCircleOffset. All cases share one
    // formation, so each build starts from the points of the one before.
    const Case cases[] = {
        {0, {}}, {1, {1}}, {7, {7}}, {8, {8}}, {9, {8, 1}}, {30, {8, 16, 6}}, {100, {8, 16, 32, 44}}};
    for (const Case& c : cases) {
        formation->SetCurrentCount(c.count);
        SCOPED_TRACE("count " + std::to_string(c.count));
        ASSERT_EQ(formation->pointCount(), c.count);
        EXPECT_EQ(formation->appliedValue, c.count);
        int index = 0;
        for (size_t ring = 0; ring < c.ringSizes.size(); ++ring) {
            for (int k = 0; k < c.ringSizes[ring]; ++k, ++index) {
                const eng::Vec3 offset = PointOffset(index);
                EXPECT_NEAR(std::hypot(offset.x, offset.z), 0.5f * static_cast<float>(ring + 1), kTolerance)
                    << "point " << index;
                ExpectNear(offset, ExpectedCircleOffset(c.count, index), "point " + std::to_string(index));
                EXPECT_EQ(formation->otherPoints[index]->parent(), rig) << "points travel with the rig";
            }
        }
    }
}

TEST_F(FormationPoints, SingleMemberStandsOffTheCentreAndRingsShareTheirFirstAngle) {
    formation->SetCurrentCount(1);
    // cos(30) is about 0.154 and sin(30) about -0.988; times the radius 0.5 that gives 0.0771 and
    // -0.494.
    ExpectNear(PointOffset(0), eng::Vec3(0.0771f, 0, -0.494f), "a lone leader's point");
    formation->SetCurrentCount(9);
    // Point 8 is the first of its ring, so it has the angle of point 0 at radius 1.0 instead of
    // 0.5.
    ExpectNear(PointOffset(8), PointOffset(0) * 2.0f, "ring 2's only point lies beyond ring 1's first");
    // Ring 1's points follow at quarter-pi steps.
    const float step =
        std::atan2(PointOffset(1).z, PointOffset(1).x) - std::atan2(PointOffset(0).z, PointOffset(0).x);
    // atan2 jumps by 2 pi at the negative x axis; remainder folds the difference back into -pi to
    // pi before the comparison with 2 pi / 8.
    EXPECT_NEAR(std::remainder(step, 2 * eng::kPi), eng::kPi / 4, kTolerance);
}

TEST_F(FormationPoints, CircleOffsetsFollowTheWorldAxesWhateverTheRigsHeading) {
    formation->SetCurrentCount(5);
    std::vector<eng::Vec3> straight;
    for (int i = 0; i < 5; ++i) straight.push_back(PointOffset(i));
    rig->transform().SetEulerAngles(eng::Vec3(0, 90, 0));
    // The points are children of the rig and turned with it, so this call must place them again
    // although the count is still 5. Skipping an unchanged count would leave them rotated.
    formation->SetCurrentCount(5);
    for (int i = 0; i < 5; ++i) ExpectNear(PointOffset(i), straight[i], "point " + std::to_string(i));
}

TEST_F(FormationPoints, RebuildsOneByOneEndWhereOneBuildWould) {
    // Reusing points across rebuilds must leave exactly the points a fresh build makes.
    for (int n = 1; n <= 120; ++n) formation->SetCurrentCount(n);
    // 45 is 8 + 16 + 21. Ring 3 held 32 points in the larger builds and now spreads 21 over the
    // full turn, so the points that are kept have to move; dropping the surplus is not enough.
    for (int n = 119; n >= 45; --n) formation->SetCurrentCount(n);
    ASSERT_EQ(formation->pointCount(), 45);
    for (int i = 0; i < 45; ++i)
        ExpectNear(PointOffset(i), ExpectedCircleOffset(45, i), "point " + std::to_string(i));
    // Gives the destruction of surplus points a frame to finish before the world is counted.
    world.Frame(kFrame);
    size_t points = 0;
    world.Visit([&](eng::Entity& e) {
        points += e.name() == "Point";
        return false;
    });
    EXPECT_EQ(points, 45u) << "points no longer needed are destroyed";
}

TEST_F(FormationPoints, SquareRowsAlongX) {
    formation->isX = true;
    formation->SetCurrentCount(11);
    // The count is already 11, so the change of arrangement has to trigger the rebuild by itself.
    formation->SetCurrentFormation(Formations::Squad);
    ASSERT_EQ(formation->pointCount(), 11);
    // Places in a row alternate around the middle: an odd place k stands at +10 (k + 1) / 2, an
    // even one at -10 k / 2. Place 7 is therefore at 40 and place 6 at -30, and the pattern starts
    // again at 0 with point 8.
    const float lateral[] = {0, 10, -10, 20, -20, 30, -30, 40, 0, 10, -10};
    for (int i = 0; i < 11; ++i) {
        const float row = i < 8 ? 0.0f : -10.0f;
        ExpectNear(PointFromTarget(i), eng::Vec3(lateral[i], 0, row), "point " + std::to_string(i));
        EXPECT_EQ(formation->otherPoints[i]->parent(), target);
    }
}

// Here the sideways spread runs along z and each further row lies 10 units along +x. With rows of
// 4, point 9 is place 1 of row 2 and stands at (20, 0, 10) from the target.
TEST_F(FormationPoints, SquareRowsAlongZStepAlongXAndFaceSideways) {
    formation->isX = false;
    // Set while there are still no points; the build made by SetCurrentCount then uses rows of
    // four.
    formation->firstLevelSquareMaxCount = 4;
    formation->SetCurrentFormation(Formations::Squad);
    formation->SetCurrentCount(10);
    ASSERT_EQ(formation->pointCount(), 10);
    const float lateral[] = {0, 10, -10, 20};
    for (int i = 0; i < 10; ++i) {
        const int row = i / 4;
        // Parity follows the global index: with an even row length it matches the place in the row.
        ExpectNear(PointFromTarget(i), eng::Vec3(10.0f * static_cast<float>(row), 0, lateral[i % 4]),
                   "point " + std::to_string(i));
        // The angle reads back in the range 0 to 360, so a turn of -90 appears as 270.
        ExpectNear(formation->otherPoints[i]->transform().localEulerAngles(), eng::Vec3(0, 270, 0),
                   "point " + std::to_string(i) + " turned by -90");
    }
}

TEST_F(FormationPoints, SwitchingArrangementRebuildsUnderTheNewAnchor) {
    formation->SetCurrentCount(6);
    formation->SetCurrentFormation(Formations::Squad);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(formation->otherPoints[i]->parent(), target);
    // The way back has to undo everything the rows did to a point: parent, position and any
    // rotation.
    formation->SetCurrentFormation(Formations::Circle);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(formation->otherPoints[i]->parent(), rig);
        ExpectNear(PointOffset(i), ExpectedCircleOffset(6, i), "point " + std::to_string(i));
        ExpectNear(formation->otherPoints[i]->transform().eulerAngles(), eng::Vec3(0), "rotation reset");
    }
}

// ------------------------------------------------------------------ the squad joining and leaving

class FormationSquad : public SquadFixture {};

TEST_F(FormationSquad, TheLeaderIsEntryZeroOnTheFirstPoint) {
    BuildLevel({.spawnAt = eng::Vec3(2, 0, -4)});
    ASSERT_EQ(squadSize(), 1u);
    EXPECT_TRUE(leader().isLeader);
    EXPECT_EQ(formation->CurrentCount(), 1);
    EXPECT_EQ(leader().moveTarget.Get(), formation->otherPoints.at(0).Get());
    // The leader's point lies half a unit off the rig's centre, yet the leader starts on the
    // centre itself and is not placed on its point.
    ExpectNear(leader().transform().position(), eng::Vec3(2, 0, -4), "the leader starts at the rig");
    EXPECT_EQ(formation->leaderParent.Get(), &rig());
}

TEST_F(FormationSquad, FollowersComeFromThePoolAsRootsAndEachHasItsOwnPoint) {
    BuildLevel();
    SpawnFollowers(4);
    ASSERT_EQ(squadSize(), 5u);
    EXPECT_EQ(formation->pointCount(), 5);
    for (size_t i = 0; i < 5; ++i) {
        // Squad order and point order go together: member i heads for point i. The other tests of
        // joining and leaving rely on the same pairing.
        EXPECT_EQ(member(i).moveTarget.Get(), formation->otherPoints[i].Get()) << "member " << i;
        if (i > 0) {
            // With no parent, a follower is not carried along by the pool or the rig and has to
            // reach its point by its own movement.
            EXPECT_EQ(member(i).entity().parent(), nullptr) << "a follower leaves its pool container";
            EXPECT_TRUE(member(i).IsAlive());
            EXPECT_EQ(member(i).CurrentHealth(), 3);
        }
    }
}

TEST_F(FormationSquad, ANewFollowersModelPopsUpAndSettles) {
    BuildLevel();
    SpawnFollowers(1);
    eng::Transform& model = *member(1).transform().Find("Model");
    // Read before any frame has run, so this is the scale at the moment of spawning.
    EXPECT_EQ(model.localScale(), eng::Vec3(0));
    Frames(12);  // 0.2 s
    // The model first grows past its final size, to 0.6, and then shrinks to 0.5 over the next 0.1
    // s.
    EXPECT_NEAR(model.localScale().x, 0.6f, 1e-5f);
    Frames(6);  // 0.3 s
    EXPECT_NEAR(model.localScale().x, 0.5f, 1e-5f);
}

TEST(FormationUnspawn, RemovesFromTheBackAndNeverTheLeader) {
    struct Case {
        int remove;
        size_t left;
    };
    // Five followers and the leader make 6. Removing 50 is more than there are, and the count
    // stops at 1 because entry 0 is kept.
    for (const Case c : {Case{0, 6}, Case{2, 4}, Case{5, 1}, Case{50, 1}}) {
        SCOPED_TRACE("remove " + std::to_string(c.remove));
        SquadLevel level;
        level.BuildLevel();
        level.SpawnFollowers(5);
        // Members are remembered by address, since the squad list no longer holds the removed ones
        // when they are checked below.
        std::vector<Player_Base*> before;
        for (size_t i = 0; i < level.squadSize(); ++i) before.push_back(&level.member(i));
        level.formation->UnspawnFollower(c.remove);
        ASSERT_EQ(level.squadSize(), c.left);
        EXPECT_EQ(level.formation->CurrentCount(), static_cast<int>(c.left));
        for (size_t i = 0; i < c.left; ++i)
            EXPECT_EQ(&level.member(i), before[i]) << "the first members stay";
        // A removed follower must be switched off as well as taken off the list.
        for (size_t i = c.left; i < before.size(); ++i) EXPECT_FALSE(before[i]->entity().activeSelf());
    }
}

TEST_F(FormationSquad, AMiddleDeathMovesTheMembersBehindUpOnePoint) {
    BuildLevel();
    SpawnFollowers(4);
    // Taken before the death, because this member's index drops from 3 to 2.
    Player_Base& third = member(3);
    member(2).Die();
    ASSERT_EQ(squadSize(), 4u);
    EXPECT_EQ(&member(2), &third);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(member(i).moveTarget.Get(), formation->otherPoints[i].Get());
    // Four points stand a quarter turn apart where five stood a fifth, so a point left over from
    // the old build would be in the wrong place.
    ExpectNear(formation->otherPoints[2]->transform().position() - rig().transform().position(),
               ExpectedCircleOffset(4, 2), "points rebuilt for four");
}

// The spawn cannot supply a follower, so the count must end at the squad's real size; otherwise a
// point would remain that no member heads for.
TEST_F(FormationSquad, AMissingFollowerPoolLeavesTheFormationMatchingTheSquad) {
    BuildLevel({.followerPool = 0});
    SpawnFollowers(1);
    EXPECT_EQ(squadSize(), 1u);
    EXPECT_EQ(formation->CurrentCount(), 1);
    EXPECT_EQ(formation->pointCount(), 1);
}

}  // namespace
}  // namespace squad_testing
