/*
 * Checks when the shooter fires and where the copies appear. NewShooter sets up a template, a
 * muzzle and the shooter; frames then count down the delay, and the shots are counted as scene
 * roots bearing the template's name.
 */
#include "flow/shoot_for_cpi_video.h"

#include <gtest/gtest.h>

#include "platform/base/mathx.h"
#include "platform/core/world.h"

namespace {

class ShootForCPIVideoTest : public ::testing::Test {
  protected:
    ShootForCPIVideo& NewShooter(float fireRate) {
        bullet_ = &world_.CreateTemplate("Shell");
        // Turned differently from the muzzle, so a test can tell whose rotation a copy has.
        bullet_->transform().SetRotation(eng::QuatFromEuler({0, 45, 0}));
        muzzle_ = &world_.Create("Muzzle");
        muzzle_->transform().SetPosition({1, 2, 3});
        muzzle_->transform().SetRotation(eng::QuatFromEuler({0, -90, 0}));
        ShootForCPIVideo& shooter = world_.Create("Shooter").Add<ShootForCPIVideo>();
        shooter.bullet = bullet_;
        shooter.muzzle = muzzle_;
        shooter.fireRate = fireRate;
        return shooter;
    }
    size_t Shells() {
        size_t n = 0;
        // Copies keep the template's name, while the template itself is not among the roots.
        for (const eng::Entity* root : world_.roots()) n += root->name() == "Shell";
        return n;
    }

    eng::World world_;
    eng::Entity* bullet_ = nullptr;
    eng::Entity* muzzle_ = nullptr;
};

TEST_F(ShootForCPIVideoTest, FiresJustOverEachIntervalAtMostOncePerFrame) {
    NewShooter(0.5f);
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 30; ++frame) {
        const size_t before = Shells();
        // A delay of 0.5 loses 0.0625 per frame: 0 after frame 8, -0.0625 after frame 9, which
        // fires and starts again from 0.5. Carrying the overshoot over would bring the second shot
        // on frame 17 instead of 18.
        world_.Frame(1.0 / 16);  // exact in binary: the delay reaches exactly 0 on frame 8
        ASSERT_LE(Shells() - before, 1u);
        if (Shells() > before) shotFrames.push_back(frame);
    }
    // Only below 0 fires, and the overshoot is dropped: every 9th frame.
    EXPECT_EQ(shotFrames, (std::vector<int>{9, 18, 27}));
}

TEST_F(ShootForCPIVideoTest, CopyStandsAtTheMuzzleWithTheTemplatesRotation) {
    ShootForCPIVideo& shooter = NewShooter(1);
    shooter.Shoot();
    const eng::Entity* shell = world_.FindByName("Shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_NEAR(glm::distance(shell->transform().position(), eng::Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(shell->transform().rotation(), bullet_->transform().rotation())), 1, 1e-5f);
}

TEST_F(ShootForCPIVideoTest, FrozenTimeFiresNothing) {
    NewShooter(0.1f);
    // The delay counts scaled time, so it stands still here, though 30 frames of 0.02 would
    // otherwise cover the interval of 0.1 several times.
    world_.time().timeScale = 0;
    for (int i = 0; i < 30; ++i) world_.Frame(0.02);
    EXPECT_EQ(Shells(), 0u);
}

TEST_F(ShootForCPIVideoTest, ZeroRateFiresEveryFrame) {
    NewShooter(0);
    // With an interval of 0, one step of 0.02 already takes the delay below 0, the first frame
    // included.
    for (int i = 0; i < 5; ++i) world_.Frame(0.02);
    EXPECT_EQ(Shells(), 5u);
}

}  // namespace
