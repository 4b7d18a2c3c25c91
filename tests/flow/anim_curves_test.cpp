/*
 * Checks that a curve store publishes itself and its jump height through statics when it is
 * created, and that its explosion, jump and mine curves come back by index and at random. A store
 * is built on an inactive object, filled through reflection and only then activated, so its
 * creation step finds the fields already set. The statics are shared by all stores, so the one
 * created last wins.
 */
#include "flow/anim_curves.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "platform/base/random.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace {

// The store's families are private scene fields: set them the way a scene file does.
void SetFromScene(AnimCurves& curves, std::string_view field, const eng::Json& value) {
    eng::NullReadContext ctx;
    // SetField gives back an error if there is one, so a false result means the field was set. A
    // failed assert leaves only this helper, not the calling test.
    ASSERT_FALSE(eng::SetField(curves, field, value, ctx)) << field;
}

// One key at time 0, so Evaluate(0) gives exactly `value` and the result tells which curve was
// picked.
eng::Json Flat(float value) {
    return eng::Json{{"keys", {{0, value}}}};
}

class AnimCurvesTest : public ::testing::Test {
  protected:
    AnimCurves& NewStore(float jumpHeight, eng::Json explosions, eng::Json jumps, eng::Json mines) {
        eng::Entity& host = world_.Create("Curves");
        host.SetActive(false);
        AnimCurves& curves = host.Add<AnimCurves>();
        SetFromScene(curves, "jumpHeight", jumpHeight);
        SetFromScene(curves, "explosionCurves", explosions);
        SetFromScene(curves, "jumpCurves", jumps);
        SetFromScene(curves, "mineCurves", mines);
        host.SetActive(true);
        return curves;
    }

    eng::World world_;
};

TEST_F(AnimCurvesTest, CreationSharesTheJumpHeightAndANewStoreOverwritesIt) {
    AnimCurves& first = NewStore(2.5f, eng::Json::array(), eng::Json::array(), eng::Json::array());
    EXPECT_EQ(AnimCurves::instance.Get(), &first);
    EXPECT_EQ(AnimCurves::jumpH, 2.5f);
    AnimCurves& second = NewStore(4, eng::Json::array(), eng::Json::array(), eng::Json::array());
    EXPECT_EQ(AnimCurves::instance.Get(), &second);
    EXPECT_EQ(AnimCurves::jumpH, 4);
}

TEST_F(AnimCurvesTest, EachFamilyGivesItsCurvesByIndexAndAtRandom) {
    AnimCurves& curves = NewStore(1, {Flat(1), Flat(2), Flat(3)}, {Flat(10)}, {Flat(20), Flat(21)});
    EXPECT_EQ(curves.GetExplosionCurve(1).Evaluate(0), 2);
    EXPECT_EQ(curves.GetJumpCurve(0).Evaluate(0), 10);
    EXPECT_EQ(curves.GetMineCurve(1).Evaluate(0), 21);

    eng::Random rng(7);
    // SetRng returns the previous generator, which must go back before the local `rng` dies, or
    // later random picks would use a dead object.
    eng::Random* before = eng::SetRng(&rng);
    std::set<float> explosions, jumps, mines;
    for (int i = 0; i < 200; ++i) {
        explosions.insert(curves.GetRandomExplosionCurve().Evaluate(0));
        jumps.insert(curves.GetRandomJumpCurve().Evaluate(0));
        mines.insert(curves.GetRandomMineCurve().Evaluate(0));
    }
    eng::SetRng(before);
    EXPECT_EQ(explosions, (std::set<float>{1, 2, 3}));
    EXPECT_EQ(jumps, (std::set<float>{10})) << "a family of one always yields it";
    EXPECT_EQ(mines, (std::set<float>{20, 21}));
}

TEST_F(AnimCurvesTest, OutsideTheFamilyGivesACurveWithoutKeys) {
    AnimCurves& curves = NewStore(1, {Flat(1)}, eng::Json::array(), eng::Json::array());
    // Index 1 is one past the end of a family of one; it must give an empty curve rather than read
    // outside the list.
    EXPECT_TRUE(curves.GetExplosionCurve(1).Empty());
    EXPECT_TRUE(curves.GetExplosionCurve(-1).Empty());
    EXPECT_TRUE(curves.GetRandomJumpCurve().Empty()) << "empty family";
}

}  // namespace
