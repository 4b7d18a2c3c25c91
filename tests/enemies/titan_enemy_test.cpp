// Titans: the health bar and the hit flash, half of full health per blast without a throw, and
// the death that destroys the titan in place.
#include "enemies/titan_enemy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_slider.h"
#include "runner_fixture.h"

namespace runner_testing {
namespace {

using eng::Color;
using eng::Vec3;

const Color kOriginal{0.6f, 0.3f, 0.8f, 1};
const Color kFlash{1, 1, 1, 1};
const Color kDead{0.2f, 0.2f, 0.2f, 1};

// Builds titans by hand on top of the shared runner fixture and offers short checks for the bar
// and the skin.
class TitanTest : public RunnerFixture {
  protected:
    // A titan of full health 10 with a one-clip animator, a health bar and a flash of 0.2 s.
    Titan_Enemy& MakeTitan(const std::string& name, Vec3 at, eng::Entity* parent = nullptr) {
        eng::Entity& e = world.Create(name, parent);
        // The entity stays inactive until all components and fields are in place. Activated
        // earlier, the titan could start up without its full health, bar or colours.
        e.SetActive(false);
        e.SetTag("Titan");
        e.transform().SetPosition(at);
        e.Add<eng::Rigidbody>().isKinematic = true;
        e.Add<eng::CapsuleCollider>();
        e.Add<eng::Animator>().states.push_back(eng::AnimatorState{"Run"});
        e.Add<AnimationManager>();
        SkinnedMeshRenderer& skin = e.Add<SkinnedMeshRenderer>();
        // Two materials, so that ExpectSkin notices a flash that recolours only the first.
        skin.materials = {kOriginal, kOriginal};
        eng::Slider& bar = world.Create("HealthBar", &e).Add<eng::Slider>();
        eng::Entity& blood = world.Create("Blood", &e);
        blood.SetActive(false);
        eng::ParticleEffect& effect = blood.Add<eng::ParticleEffect>();
        // Keeps the effect from starting by itself once its object is shown, so isPlaying in the
        // death test means that the titan started it.
        effect.playOnAwake = false;
        Titan_Enemy& titan = e.Add<Titan_Enemy>();
        titan.maxHealth = 10;
        titan.skinnedMesh = &skin;
        titan.healthBarUI = &bar;
        titan.bloodParticle = &effect;
        titan.originalColor = kOriginal;
        titan.damageColor = kFlash;
        titan.dieColor = kDead;
        // At sixty frames a second this is 12 frames, the number the frame counts in the flash
        // tests are built around.
        titan.switchColorLerpTime = 0.2f;
        e.SetActive(true);
        // The titan is entered in the registry by hand here; the death test relies on that entry
        // to see it removed.
        data->allEnemies.emplace_back(&titan);
        return titan;
    }

    // The bar holds health as a share of full health: 7 of 10 reads 0.7.
    static float Bar(const Titan_Enemy& t) { return t.healthBarUI->value(); }
    static void ExpectSkin(const Titan_Enemy& t, Color c) {
        for (const Color& m : t.skinnedMesh->materials) EXPECT_EQ(m, c);
    }
};

TEST_F(TitanTest, HitsShowOnTheBarAndFlashTheSkinForTheFlashTime) {
    Titan_Enemy& titan = MakeTitan("Titan", Vec3(0));
    EXPECT_TRUE(titan.isTitan);
    EXPECT_FLOAT_EQ(Bar(titan), 1);
    EXPECT_FALSE(titan.changingColor);

    titan.TakeDamage(3);
    EXPECT_FLOAT_EQ(titan.currentHealth, 7);
    EXPECT_FLOAT_EQ(Bar(titan), 0.7f);
    ExpectSkin(titan, kFlash);
    EXPECT_TRUE(titan.changingColor);
    // The run has not started: the titan does not move, but the flash runs out all the same.
    Frames(6);
    ExpectSkin(titan, kFlash);
    titan.TakeDamage(1);  // a new hit restarts the flash
    // Sixteen frames have passed since the first hit, more than the 12 of one flash, but only 10
    // since the second. The flash colour can still be there only because the second hit restarted
    // the time. Three more frames make 13 and end it.
    Frames(10);
    ExpectSkin(titan, kFlash);
    Frames(3);
    ExpectSkin(titan, kOriginal);
    EXPECT_FALSE(titan.changingColor);
    EXPECT_FLOAT_EQ(Bar(titan), 0.6f);
}

TEST_F(TitanTest, ABlastTakesHalfItsFullHealthWithoutAThrowSoTheSecondKills) {
    Titan_Enemy& titan = MakeTitan("Titan", Vec3(2, 0, 3));
    // The run has to be started for the titan's per-frame update to matter: the frames below would
    // otherwise prove little about a throw.
    gm->gameStarted = true;
    titan.DoExplosionAim(Vec3(0));
    EXPECT_FLOAT_EQ(titan.currentHealth, 5);
    // DoUpdate points to the member function that runs as the titan's update, so comparing it
    // tells which state the titan is in.
    EXPECT_EQ(titan.DoUpdate, &Enemy_Base::Move) << "not thrown";
    Frames(5);
    EXPECT_EQ(titan.transform().position(), Vec3(2, 0, 3));
    EXPECT_TRUE(titan.coll->enabled());
    EXPECT_FALSE(titan.entity().Get<eng::Animator>()->IsTriggerSet("Fall"));
    // Each blast takes half of maxHealth, not of what is left: 10 to 5 to 0. Half of the remainder
    // would leave 2.5 and a living titan.
    titan.DoExplosionAim(Vec3(0));
    EXPECT_FLOAT_EQ(titan.currentHealth, 0);
    EXPECT_FALSE(titan.isAlive);
    EXPECT_FLOAT_EQ(Bar(titan), 0);
}

TEST_F(TitanTest, DeathLeavesTheRegistriesInPlaceAndDestroysTheTitanAfterTwiceTheClipCount) {
    eng::Entity& parent = world.Create("Enemies");
    Titan_Enemy& titan = MakeTitan("Titan", Vec3(0), &parent);
    Normal_Enemy& other = MakeEnemy("Other", Vec3(5, 0, 0));
    // The titan is listed twice, so its death must remove each of its entries and leave the other
    // enemy in place.
    sight->inSightEnemies = {&titan, &other, &titan};
    // The reference turns false when the titan is destroyed. After the last frames the plain
    // references to the titan and its blood are invalid, so only this one may be used there.
    eng::Ref<Titan_Enemy> ref(&titan);
    eng::Entity& blood = titan.bloodParticle->entity();

    titan.TakeDamage(10);
    EXPECT_FALSE(titan.isAlive);
    EXPECT_FALSE(titan.canMove);
    EXPECT_FALSE(titan.coll->enabled());
    EXPECT_EQ(data->allEnemies, (std::vector<eng::Ref<Enemy_Base>>{&other}));
    EXPECT_EQ(sight->inSightEnemies, (std::vector<eng::Ref<Enemy_Base>>{&other}));
    EXPECT_EQ(titan.entity().parent(), &parent) << "a titan stays under its parent";
    ExpectSkin(titan, kDead);
    EXPECT_TRUE(titan.entity().Get<eng::Animator>()->IsTriggerSet("Die"));
    EXPECT_TRUE(blood.activeSelf());
    EXPECT_TRUE(titan.bloodParticle->isPlaying());
    titan.TakeDamage(5);  // ignored once dead
    EXPECT_FLOAT_EQ(titan.currentHealth, 0);

    // The animator has one clip, so the titan stays for 2 x 1 = 2 seconds, or 120 frames. It is
    // still there after 115 and gone after 125.
    Frames(115);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(titan.entity().activeSelf());
    Frames(10);
    EXPECT_FALSE(ref) << "destroyed, not handed back";
}

TEST_F(TitanTest, ADeathDuringAFlashShowsTheDeathColourThenTheFlashEndsOnTheOriginal) {
    Titan_Enemy& titan = MakeTitan("Titan", Vec3(0));
    // Leaves 6 health and starts a flash of 12 frames, which is still running when the second hit
    // kills.
    titan.TakeDamage(4);
    Frames(3);
    titan.TakeDamage(6);
    ExpectSkin(titan, kDead);
    EXPECT_TRUE(titan.changingColor) << "the killing hit starts no flash of its own";
    // Fifteen frames after the first hit the flash has run out. Its end writes the original colour
    // even though the titan is dead, and so replaces the death colour.
    Frames(12);
    ExpectSkin(titan, kOriginal);
}

TEST_F(TitanTest, ATitanPlaysNoParkourAndHurtsNoMemberItTouches) {
    Titan_Enemy& titan = MakeTitan("Titan", Vec3(0));
    eng::Animator& animator = *titan.entity().Get<eng::Animator>();
    for (ParkourObstacles move : {ParkourObstacles::RunningSlide, ParkourObstacles::BigJump,
                                  ParkourObstacles::Vault, ParkourObstacles::JogJump})
        titan.Parkour(move);
    for (const char* trigger : {"RunningSlide", "BigJump", "Vault", "JogJump"})
        EXPECT_FALSE(animator.IsTriggerSet(trigger)) << trigger;

    eng::Entity& m = world.Create("Member");
    m.transform().SetPosition(Vec3(0, 0, 5));
    // Without gravity the member stays at the height where the titan is about to be placed.
    m.Add<eng::Rigidbody>().useGravity = false;
    m.Add<eng::CapsuleCollider>();
    Follower& member = m.Add<Follower>();
    member.currentHealth = 3;
    // Gives the member its first frame while the titan is still 5 units away, so the contact
    // starts only with the move below.
    Frames(1);
    titan.transform().SetPosition(Vec3(0, 0, 5));
    // Leaves time for the overlap to be noticed; the member keeping all 3 health then means the
    // touch did no harm.
    Frames(2);
    EXPECT_FLOAT_EQ(member.currentHealth, 3);
}

}  // namespace
}  // namespace runner_testing
