/*
 * Checks particle effects, their collision reports and sound sources by what they record, as
 * nothing is drawn or heard here. Playing and stopping write events to EffectsLog, which is static
 * and outlives a test, so SetUp empties it. world.Frame moves the game time that ends an effect or
 * a sound, and going inactive stops them early. The last test needs no world: it reads sound clips
 * straight from JSON.
 */
#include "platform/presentation/particle_effect.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/presentation/audio_source.h"
#include "platform/presentation/effects_log.h"

namespace eng {
namespace {

// Half a second, the length used for effects and clips below, is exactly four frames.
constexpr float kDt = 0.125f;  // exact in binary

class EffectsTest : public ::testing::Test {
  protected:
    void SetUp() override { EffectsLog::Clear(); }
    // The effect may already be playing when this returns: Add starts it with the default fields,
    // before playOnAwake is turned off. A test that counts events has to stop it and clear the log
    // first.
    ParticleEffect& MakeEffect(const char* name, float duration, bool looping) {
        Entity& e = world.Create(name);
        e.transform().SetPosition({1, 2, 3});
        auto& p = e.Add<ParticleEffect>();
        p.playOnAwake = false;
        p.duration = duration;
        p.looping = looping;
        return p;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    World world;
};

TEST_F(EffectsTest, NonLoopingEffectStopsAfterItsDuration) {
    ParticleEffect& blood = MakeEffect("Blood", 0.5f, false);
    ParticleEffect& glow = MakeEffect("Glow", 0.5f, true);
    blood.Stop();
    glow.Stop();
    EffectsLog::Clear();  // added by code, they played on awake before their fields were set
    // Puts the clock at 0.25 s before playing, so that the time logged for the first event can be
    // told from 0.
    Frames(2);
    blood.Play();
    glow.Play();
    EXPECT_TRUE(blood.isPlaying());
    Frames(3);
    EXPECT_TRUE(blood.isPlaying()) << "0.375 s of 0.5";
    Frames(1);
    EXPECT_FALSE(blood.isPlaying()) << "stopped by itself at 0.5 s";
    EXPECT_TRUE(glow.isPlaying()) << "a looping effect plays on";

    // Twenty frames would be 2.5 s, five times the duration, but at time scale 0 no game time
    // passes.
    world.time().timeScale = 0;
    blood.Play();
    Frames(20);
    EXPECT_TRUE(blood.isPlaying()) << "duration counts game time";

    // One event for each call of Play; stopping and playing on add no more. Blood was played
    // before Glow, so its event is at the front.
    ASSERT_EQ(EffectsLog::Count(EffectEventKind::ParticlePlay, "Blood"), 2u);
    const EffectEvent& first = EffectsLog::Events().front();
    EXPECT_EQ(first.name, "Blood");
    EXPECT_EQ(first.position, Vec3(1, 2, 3));
    EXPECT_DOUBLE_EQ(first.time, 0.25);
}

TEST_F(EffectsTest, ActivationPlaysAndDeactivationStops) {
    Entity& holder = world.Create("Holder");
    // The parent is inactive before the child exists, so adding the effect does not play it and
    // there is time to set its name.
    holder.SetActive(false);
    Entity& e = world.Create("Explosion", &holder);
    auto& p = e.Add<ParticleEffect>();
    // The log uses this name in place of the object's, "Explosion".
    p.effectName = "BigBoom";
    p.Play();
    EXPECT_FALSE(p.isPlaying()) << "an inactive effect does not play";
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::ParticlePlay, "BigBoom"), 0u);

    holder.SetActive(true);
    EXPECT_TRUE(p.isPlaying()) << "plays on awake";
    holder.SetActive(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::ParticleStop, "BigBoom"), 1u);
    p.Stop();
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::ParticleStop, "BigBoom"), 1u)
        << "stopping a stopped effect logs nothing";
}

// Counts the particle hits reported to its object.
class HitCounter : public Component, public ParticleCollisionHandler {
  public:
    // Holds the name of the other object for each hit, in the order reported.
    std::vector<std::string> hits;
    void OnParticleCollision(Entity& other) override { hits.push_back(other.name()); }
};

// A report goes to the handlers on the effect's object, with the thing hit, and to those on the
// thing hit, with the effect's object. The crate has no handler, so its hit shows up only on the
// shooter's side.
TEST_F(EffectsTest, CollisionEventsReachBothObjectsAndLastOneFrame) {
    ParticleEffect& shot = MakeEffect("Shot", 1, false);
    auto& shooter = shot.entity().Add<HitCounter>();
    Entity& wall = world.Create("Wall");
    Entity& crate = world.Create("Crate");
    auto& wallSide = wall.Add<HitCounter>();

    shot.ReportCollision({&wall, Vec3(0, 0, 5)});
    shot.ReportCollision({&crate, Vec3(1, 0, 5)});
    shot.ReportCollision({&wall, Vec3(0, 1, 5)});
    EXPECT_EQ(shooter.hits, (std::vector<std::string>{"Wall", "Crate", "Wall"}));
    EXPECT_EQ(wallSide.hits, (std::vector<std::string>{"Shot", "Shot"}));

    std::vector<ParticleCollisionEvent> withWall;
    // Picks out the hits on one object and returns their number: two of the three, still in the
    // order reported.
    EXPECT_EQ(shot.GetCollisionEvents(wall, withWall), 2);
    EXPECT_EQ(withWall[1].intersection, Vec3(0, 1, 5));

    world.Frame(kDt);
    shot.ReportCollision({&crate, Vec3(2, 0, 5)});
    // The three hits of the last frame are gone and only the crate's is left, so the wall has none
    // below.
    ASSERT_EQ(shot.collisionEvents().size(), 1u) << "a new frame starts a new list";
    withWall.clear();
    EXPECT_EQ(shot.GetCollisionEvents(wall, withWall), 0);
}

// Sounds played at a place are logged at once, with position and volume. A source also keeps its
// own state and counts as playing for the length of its clip, here 0.5 s or four frames.
TEST_F(EffectsTest, SoundsAreRecordedAndSourcesPlayForTheClipLength) {
    PlaySoundAt(world, "Gunshot", {4, 0, 1}, 0.5f);
    PlaySoundAt(world, SoundClip(), {0, 0, 0});
    ASSERT_EQ(EffectsLog::Events().size(), 1u) << "an unset clip plays nothing";
    EXPECT_EQ(EffectsLog::Events()[0].kind, EffectEventKind::SoundPlay);
    EXPECT_EQ(EffectsLog::Events()[0].position, Vec3(4, 0, 1));
    EXPECT_EQ(EffectsLog::Events()[0].volume, 0.5f);

    Entity& e = world.Create("Speaker");
    auto& source = e.Add<AudioSource>();
    source.clip = SoundClip("Engine", 0.5f);
    source.Play();
    Frames(3);
    EXPECT_TRUE(source.isPlaying());
    Frames(1);
    EXPECT_FALSE(source.isPlaying()) << "done after the clip's length";
    source.loop = true;
    source.Play();
    // Five times the clip's length, so a looping source does not end with its clip.
    Frames(20);
    EXPECT_TRUE(source.isPlaying());
    e.SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    // One stop in all: the source that ran out earlier logged none, only the one cut off by going
    // inactive did.
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::SoundStop, "Engine"), 1u);
}

// A plain name gets length 1, an object may give its own, and null empties the clip. The same clip
// is read into each time, so null has to clear the "boom" read before it.
TEST(SoundClipField, ReadsANameOrAnObject) {
    NullReadContext ctx;
    SoundClip clip;
    ASSERT_FALSE(FieldTraits<SoundClip>::Read(clip, "shot", ctx));
    EXPECT_EQ(clip, SoundClip("shot", 1));
    ASSERT_FALSE(FieldTraits<SoundClip>::Read(clip, Json::parse(R"({"name": "boom", "length": 2.5})"), ctx));
    EXPECT_EQ(clip, SoundClip("boom", 2.5f));
    ASSERT_FALSE(FieldTraits<SoundClip>::Read(clip, nullptr, ctx));
    EXPECT_FALSE(clip);

    struct Bad {
        const char* json;
        const char* path;
    };
    // The path points to the member at fault and is empty when the value itself is of the wrong
    // kind. A negative length and an unknown member are refused too, so a misspelt name in a scene
    // does not pass unnoticed.
    const Bad bad[] = {{"3", ""},
                       {R"({"name": 3})", "/name"},
                       {R"({"name": "a", "length": -1})", "/length"},
                       {R"({"name": "a", "volume": 1})", "/volume"}};
    for (const Bad& b : bad) {
        ReadStatus s = FieldTraits<SoundClip>::Read(clip, Json::parse(b.json), ctx);
        ASSERT_TRUE(s) << b.json;
        EXPECT_EQ(s->path, b.path) << b.json;
    }
}

}  // namespace
}  // namespace eng
