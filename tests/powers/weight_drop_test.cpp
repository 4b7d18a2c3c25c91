// The weight drop: a real drop onto an enemy standing on the floor, then its contacts one by one
// (fed as the physics step reports them) to pin down the kill window and the cracks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/transform.h"
#include "platform/presentation/feedback_player.h"
#include "powers/weight_drop.h"
#include "powers/weight_drop_launcher.h"
#include "powers_level.h"

namespace {

using powers_test::PowersLevel;

class WeightDropTest : public PowersLevel {
  protected:
    // A weight high above the level: it falls freely for a few seconds, touching nothing, so
    // every contact below is one the test makes.
    WeightDrop& AirborneWeight() {
        WeightDrop* weight = game().weightLauncher.Get()->LaunchWeight(eng::Vec3(-50, 200, -50));
        EXPECT_NE(weight, nullptr);
        return *weight;
    }
    static void Touch(WeightDrop& weight, eng::Entity& other) {
        eng::Collision contact;
        contact.collider = other.Get<eng::Collider>();
        contact.rigidbody = other.Get<eng::Rigidbody>();
        contact.gameObject = &other;
        weight.OnCollisionEnter(contact);
    }
    static int CracksOn(const WeightDrop& weight) {
        int on = 0;
        for (const eng::EntityRef& crack : weight.cracks) on += crack.Get()->activeSelf();
        return on;
    }
    static void CracksOff(WeightDrop& weight) {
        for (const eng::EntityRef& crack : weight.cracks) crack.Get()->SetActive(false);
    }
    eng::Entity& Floor() { return Object("ground"); }
    // Seconds of game time at the test's frame rate.
    void Wait(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }
};

TEST_F(WeightDropTest, ADroppedWeightCrushesTheEnemyUnderItAndCracksTheFloor) {
    Normal_Enemy& enemy = AddEnemy("Under", eng::Vec3(10, 0.9f, 5));
    game().LaunchWeightDrop(eng::Vec3(10, 0, 5));
    eng::Entity* weightObject = world.FindByName("Weight");
    ASSERT_NE(weightObject, nullptr);
    WeightDrop& weight = *weightObject->Get<WeightDrop>();
    EXPECT_EQ(CracksOn(weight), 0) << "the decals start off";
    EXPECT_EQ(weightObject->transform().position(), eng::Vec3(10, 2, 5));

    Frames(90);
    EXPECT_FALSE(enemy.isAlive);
    EXPECT_EQ(enemy.currentHealth, 0);
    EXPECT_TRUE(weight.collided);
    EXPECT_GE(CracksOn(weight), 1) << "it came to rest on the floor within its window";
    EXPECT_NEAR(weightObject->transform().position().y, 1, 0.05f) << "resting on the ground";
    Frames(120);
    EXPECT_NE(world.FindByName("Weight"), nullptr) << "nothing removes the weight";
}

// The window opens on the first enemy contact and lasts 0.7 s of game time.
TEST_F(WeightDropTest, OnlyEnemiesTouchedWithinTheWindowDie) {
    const struct {
        float after;
        bool dies;
    } rows[] = {{0.1f, true}, {0.5f, true}, {0.65f, true}, {0.8f, false}, {2, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.after);
        WeightDrop& weight = AirborneWeight();
        Normal_Enemy& first = AddEnemy("First", eng::Vec3(-80, 0.9f, 0));
        Normal_Enemy& later = AddEnemy("Later", eng::Vec3(-90, 0.9f, 0));
        Touch(weight, first.entity());
        EXPECT_FALSE(first.isAlive);
        EXPECT_FLOAT_EQ(weight.time, 0.7f);
        Wait(row.after);
        Touch(weight, later.entity());
        EXPECT_EQ(!later.isAlive, row.dies);
        EXPECT_EQ(weight.canKill, row.dies);
        world.Destroy(weight.entity());
    }
}

TEST_F(WeightDropTest, FloorContactsCrackWithoutOpeningTheWindowAndStopWhenItCloses) {
    WeightDrop& weight = AirborneWeight();
    Touch(weight, Floor());
    EXPECT_EQ(CracksOn(weight), 1);
    EXPECT_TRUE(weight.canKill);
    EXPECT_FALSE(weight.collided) << "the floor does not open the window";

    // Long after landing, the first enemy to run into it is still crushed.
    Wait(3);
    Normal_Enemy& late = AddEnemy("Late", eng::Vec3(-80, 0.9f, 0));
    Touch(weight, late.entity());
    EXPECT_FALSE(late.isAlive);
    EXPECT_TRUE(weight.collided);

    // Bounces within the window: one more crack per contact (possibly the same one).
    for (int bounce = 0; bounce < 3; ++bounce) {
        CracksOff(weight);
        Touch(weight, Floor());
        EXPECT_EQ(CracksOn(weight), 1) << bounce;
    }

    // Closed: the weight is inert.
    Wait(0.8f);
    CracksOff(weight);
    Normal_Enemy& after = AddEnemy("After", eng::Vec3(-90, 0.9f, 0));
    Touch(weight, Floor());
    Touch(weight, after.entity());
    EXPECT_EQ(CracksOn(weight), 0);
    EXPECT_TRUE(after.isAlive);
    EXPECT_FLOAT_EQ(after.currentHealth, after.InitHealth());
}

TEST_F(WeightDropTest, TheHitKillsATitanOutrightAndPlaysTheEnemysFeedback) {
    WeightDrop& weight = AirborneWeight();
    Titan_Enemy& titan = AddEnemy<Titan_Enemy>("Titan", eng::Vec3(-80, 0.9f, 0), 50);
    eng::FeedbackPlayer& feedback = titan.entity().Add<eng::FeedbackPlayer>();
    feedback.feedbacks.push_back(eng::Feedback{});
    feedback.feedbacks.back().duration = 0.5f;
    ASSERT_FLOAT_EQ(titan.currentHealth, 50);
    Touch(weight, titan.entity());
    EXPECT_FALSE(titan.isAlive) << "full health in one blow, titan or not";
    EXPECT_TRUE(feedback.isPlaying());
}

}  // namespace
