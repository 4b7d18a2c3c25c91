// The clips the game makes in code: every sound it plays is audible, short, within range and its
// own; the music loop is long, quiet and ends where it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/sound/clip_bank.h"

namespace app {
namespace {

double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST(ClipBank, EveryClipIsAudibleShortAndInRange) {
    ClipBank bank(44100);
    std::set<std::vector<float>> distinct;
    for (const std::string& name : ClipBank::KnownNames()) {
        SCOPED_TRACE(name);
        const SoundClipData& c = bank.Clip(name);
        double seconds = double(c.samples.size()) / bank.rate();
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 2.0) << "a sound of the game, not a track";
        EXPECT_GT(Rms(c.samples), 0.02);
        float peak = 0;
        for (float v : c.samples) peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(c.gain, 0.0f);
        distinct.insert(c.samples);
    }
    EXPECT_EQ(distinct.size(), ClipBank::KnownNames().size()) << "each clip sounds its own";
}

TEST(ClipBank, AnUnknownNameStillSoundsAndEffectsMapToBlasts) {
    ClipBank bank(22050);
    EXPECT_GT(Rms(bank.Clip("no such clip").samples), 0.02);
    const struct {
        const char* effect;
        const char* clip;
    } rows[] = {{"explosion", "blast"},
                {"missile explosion", "blast"},
                {"dust impact", "blast"},
                {"blood", ""},
                {"confetti", ""}};
    for (const auto& r : rows) EXPECT_EQ(ClipBank::ClipForEffect(r.effect), r.clip) << r.effect;
}

TEST(ClipBank, TheMusicLoopIsLongQuietAndSeamless) {
    ClipBank bank(44100);
    const SoundClipData& m = bank.Music();
    EXPECT_GT(double(m.samples.size()) / bank.rate(), 6.0);
    EXPECT_GT(Rms(m.samples), 0.01);
    EXPECT_LT(m.gain, 0.2f) << "under the game's sounds";
    // The end runs into the start without a jump.
    EXPECT_LT(std::abs(m.samples.back() - m.samples.front()), 0.1f);
}

}  // namespace
}  // namespace app
