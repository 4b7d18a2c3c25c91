// A run of the first level is heard: the sounds the game plays, mixed as the sound device would
// take them (here into memory, a null device), are not silence and hold shots, gates and kills;
// with the sound setting off the same run mixes silence.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../test_host.h"
#include "app/play/autopilot.h"
#include "app/sound/mixer.h"

namespace app {
namespace {

struct Heard {
    double rms = 0;
    size_t shots = 0, gates = 0, kills = 0;
};

Heard PlayLevelOne(bool soundOn, int frames) {
    Heard heard;
    Host host;
    if (!test_host::Start(host, "Level 1")) return heard;
    SoundMixer mixer(22050);
    mixer.SetMusic(true);
    mixer.Poll(soundOn);
    Autopilot pilot(1);
    std::vector<float> block(size_t(22050 / 60));
    double sum = 0;
    size_t n = 0;
    for (int f = 0; f < frames; ++f) {
        host.world().input().BeginFrame();
        pilot.Drive(host.world());
        host.Step();
        mixer.Poll(soundOn);
        mixer.Mix(block.data(), int(block.size()));
        for (float v : block) sum += double(v) * v;
        n += block.size();
    }
    heard.rms = std::sqrt(sum / double(n));
    for (const char* shot : {"shot-pistol", "shot-rifle", "shot-uzi", "shot-bazooka", "shot-mine"})
        heard.shots += mixer.Started(shot);
    heard.gates = mixer.Started("gate-good") + mixer.Started("gate-bad");
    heard.kills = mixer.Started("kill");
    return heard;
}

TEST(LevelSound, TheFirstLevelIsHeardWithShotsGatesAndKills) {
    Heard heard = PlayLevelOne(true, 1500);
    EXPECT_GT(heard.rms, 0.01) << "the mixed output is not silence";
    EXPECT_GT(heard.shots, 10u);
    EXPECT_GE(heard.gates, 1u);
    EXPECT_GE(heard.kills, 1u);
}

TEST(LevelSound, WithTheSoundOffTheMixIsSilent) {
    Heard heard = PlayLevelOne(false, 300);
    EXPECT_EQ(heard.rms, 0.0);
    EXPECT_EQ(heard.shots, 0u);
}

}  // namespace
}  // namespace app
