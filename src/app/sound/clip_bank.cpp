/*
 * Builds sound clips from arithmetic alone and keeps them once built. Clip looks a name up and
 * calls Make on a miss; Make and Music chain Tone and Noise calls on a Synth, each adding into the
 * same buffer, and Done hands the buffer over. The bank takes no lock of its own, so callers on
 * several threads must arrange that themselves.
 */
#include "app/sound/clip_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app {
namespace {

constexpr float kTau = 6.28318530718f;

// A small synthesiser: clips are sums of parts written into one buffer.
class Synth {
  public:
    // The buffer holds at least one sample, so a finished clip is not empty: 0.12 s at 44100 gives
    // 5292.
    Synth(int rate, float seconds)
        : rate_(float(rate)), out_(size_t(std::max(1.0f, seconds * float(rate)))) {}

    // A tone gliding from f0 to f1 Hz, starting at `start`, `length` seconds, with a plucked envelope.
    // shape: 0 sine, 1 square-ish, 2 triangle.
    Synth& Tone(float start, float length, float f0, float f1, float volume, int shape = 0, float decay = 4) {
        float phase = 0;
        Fall fall(decay, length, rate_);
        // The phase is summed sample by sample instead of computed as f * t, so a gliding pitch
        // stays continuous and does not click.
        Each(start, length, [&](float t, float u, float& s) {
            float f = f0 + (f1 - f0) * u;
            phase += kTau * f / rate_;
            float w;
            if (shape == 2) {
                // The triangle through the sine's peaks (2/pi asin(sin)), without either.
                float x = phase / kTau - 0.25f;
                // At phase 0, x is -0.25 and w is 0; a quarter turn later x is 0 and w is 1, in
                // step with the sine.
                w = 4.0f * std::abs(x - std::floor(x) - 0.5f) - 1.0f;
            } else {
                w = std::sin(phase);
                // Tripling the sine and clipping it leaves flat tops wherever its size is above a
                // third; the 0.6 tempers the louder shape.
                if (shape == 1) w = std::clamp(w * 3.0f, -1.0f, 1.0f) * 0.6f;
            }
            s += volume * Envelope(t, length, fall.Next()) * w;
        });
        return *this;
    }
    // Noise through a one-pole low-pass (cutoff falling from c0 to c1, 0..1), with a fast decay.
    Synth& Noise(float start, float length, float c0, float c1, float volume, float decay = 6) {
        float low = 0;
        Fall fall(decay, length, rate_);
        Each(start, length, [&](float t, float u, float& s) {
            // A linear congruential generator, wrapping at 32 bits. The seed starts equal in every
            // Synth, so a clip comes out the same each time it is made; later Noise calls on one
            // Synth carry the sequence on.
            seed_ = seed_ * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly and map to [-1, 1).
            float white = float(seed_ >> 8) / float(1 << 24) * 2 - 1;
            float c = c0 + (c1 - c0) * u;
            // With c near 1 the output follows the noise closely and sounds bright; near 0 it lags
            // and sounds dull. Nothing demands that c1 be the smaller: the bazooka's noise opens
            // from 0.05 to 0.35.
            low += c * (white - low);
            s += volume * Envelope(t, length, fall.Next()) * low;
        });
        return *this;
    }
    // Call this last: it moves the buffer out of the Synth. Only a peak above 0.95 is scaled down,
    // so quiet clips keep their level and summed parts cannot leave [-1, 1].
    std::vector<float> Done() {
        float peak = 0;
        for (float v : out_) peak = std::max(peak, std::abs(v));
        if (peak > 0.95f)
            for (float& v : out_) v *= 0.95f / peak;
        return std::move(out_);
    }

  private:
    // Calls f for each sample of the part with the seconds since its start, its progress from 0 to
    // just under 1, and the sample to add to. A part that runs past the buffer's end is cut there.
    template <typename F>
    void Each(float start, float length, F&& f) {
        size_t a = size_t(start * rate_), n = size_t(length * rate_);
        for (size_t i = 0; i < n && a + i < out_.size(); ++i) {
            float t = float(i) / rate_;
            f(t, float(i) / float(std::max<size_t>(n, 1)), out_[a + i]);
        }
    }
    // exp(-decay t / length) sample by sample, one product each (the music's pads are a million
    // samples, made before the first frame).
    class Fall {
      public:
        // After length * rate steps the value has fallen to exp(-decay), about 0.018 for a decay
        // of 4. It is kept in double so that many thousands of products do not drift.
        Fall(float decay, float length, float rate)
            : step_(std::exp(-double(decay) / (double(std::max(length, 1e-3f)) * double(rate)))) {}
        // Returns the value before stepping it, so the first sample gets 1. It must be called
        // exactly once per sample.
        float Next() {
            float v = float(value_);
            value_ *= step_;
            return v;
        }

      private:
        double value_ = 1, step_;
    };
    // A short attack (no click), then the fall.
    static float Envelope(float t, float length, float fall) {
        // The gain climbs from 0 over the first 4 ms and returns to 0 over the last 10 ms, so
        // parts can start and stop anywhere without a jump.
        float attack = std::min(1.0f, t / 0.004f);
        float release = std::min(1.0f, (length - t) / 0.01f);
        return attack * std::max(0.0f, release) * fall;
    }

    float rate_;
    std::vector<float> out_;
    uint32_t seed_ = 12345;
};

// Equal temperament: 0 is 440 Hz, 12 is 880, -12 is 220 and 3 about 523.
float Note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

}  // namespace

// Each name here needs its own branch in Make, or it gets the fallback tone. SoundMixer makes all
// of these ahead of time.
const std::vector<std::string>& ClipBank::KnownNames() {
    static const std::vector<std::string> names = {
        "shot-pistol", "shot-rifle", "shot-uzi",   "shot-bazooka", "shot-mine", "hit",
        "kill",        "titan-hit",  "titan-down", "gate-good",    "gate-bad",  "pickup",
        "loss",        "blast",      "win",        "lose",         "button"};
    return names;
}

std::string ClipBank::ClipForEffect(const std::string& effect) {
    // A case-sensitive search anywhere in the name.
    if (effect.find("explosion") != std::string::npos || effect.find("impact") != std::string::npos)
        return "blast";
    return {};
}

const SoundClipData& ClipBank::Clip(const std::string& name) {
    auto it = clips_.find(name);
    // Map nodes stay put when others are added, so the reference returned outlives later calls;
    // the mixer's voices keep pointers to it.
    if (it == clips_.end()) it = clips_.emplace(name, Make(name)).first;
    return it->second;
}

// Each buffer is a little longer than its longest part, so that no part's release is cut off. The
// gain is kept apart from the samples and applied when mixing.
SoundClipData ClipBank::Make(const std::string& name) const {
    const int r = rate_;
    SoundClipData c;
    if (name == "shot-pistol") {
        c.samples = Synth(r, 0.12f).Noise(0, 0.1f, 0.6f, 0.15f, 0.9f, 7).Tone(0, 0.08f, 220, 90, 0.5f).Done();
        c.gain = 0.32f;
    } else if (name == "shot-rifle") {
        c.samples =
            Synth(r, 0.14f).Noise(0, 0.12f, 0.8f, 0.2f, 1.0f, 6).Tone(0, 0.06f, 300, 120, 0.4f).Done();
        c.gain = 0.3f;
    } else if (name == "shot-uzi") {
        c.samples =
            Synth(r, 0.06f).Noise(0, 0.05f, 0.9f, 0.4f, 0.9f, 5).Tone(0, 0.04f, 500, 260, 0.3f).Done();
        c.gain = 0.24f;
    } else if (name == "shot-bazooka") {
        c.samples = Synth(r, 0.4f).Noise(0, 0.38f, 0.05f, 0.35f, 1.0f, 3).Tone(0, 0.2f, 110, 60, 0.6f).Done();
        c.gain = 0.45f;
    } else if (name == "shot-mine") {
        c.samples = Synth(r, 0.14f).Tone(0, 0.12f, 180, 70, 0.9f, 2).Noise(0, 0.04f, 0.5f, 0.2f, 0.4f).Done();
        c.gain = 0.35f;
    } else if (name == "hit") {
        c.samples =
            Synth(r, 0.05f).Noise(0, 0.04f, 0.7f, 0.5f, 0.7f, 8).Tone(0, 0.03f, 1400, 900, 0.3f).Done();
        c.gain = 0.22f;
    } else if (name == "kill") {
        c.samples =
            Synth(r, 0.2f).Tone(0, 0.18f, 660, 220, 0.7f, 2, 3).Noise(0, 0.06f, 0.5f, 0.2f, 0.4f).Done();
        c.gain = 0.3f;
    } else if (name == "titan-hit") {
        c.samples =
            Synth(r, 0.14f).Tone(0, 0.12f, 120, 80, 0.9f, 1, 5).Noise(0, 0.05f, 0.3f, 0.1f, 0.4f).Done();
        c.gain = 0.35f;
    } else if (name == "titan-down") {
        c.samples =
            Synth(r, 0.9f).Tone(0, 0.85f, 110, 40, 0.9f, 1, 3).Noise(0, 0.6f, 0.2f, 0.03f, 0.7f, 3).Done();
        c.gain = 0.55f;
    } else if (name == "gate-good") {
        // Three rising notes, C, E and G, each starting before the last has ended.
        c.samples = Synth(r, 0.42f)
                        .Tone(0.00f, 0.16f, Note(3), Note(3), 0.6f, 2)
                        .Tone(0.09f, 0.16f, Note(7), Note(7), 0.6f, 2)
                        .Tone(0.18f, 0.24f, Note(10), Note(10), 0.7f, 2)
                        .Done();
        c.gain = 0.4f;
    } else if (name == "gate-bad") {
        // The opposite of the good gate: a lower, harsher pair whose second note also slides down.
        c.samples = Synth(r, 0.42f)
                        .Tone(0.00f, 0.18f, Note(-2), Note(-2), 0.6f, 1)
                        .Tone(0.12f, 0.28f, Note(-7), Note(-9), 0.6f, 1)
                        .Done();
        c.gain = 0.34f;
    } else if (name == "pickup") {
        c.samples = Synth(r, 0.36f)
                        .Tone(0.00f, 0.14f, Note(10), Note(10), 0.6f)
                        .Tone(0.08f, 0.26f, Note(15), Note(15), 0.6f)
                        .Done();
        c.gain = 0.4f;
    } else if (name == "loss") {
        c.samples =
            Synth(r, 0.34f).Tone(0, 0.32f, 240, 110, 0.8f, 1, 3).Noise(0, 0.08f, 0.4f, 0.2f, 0.3f).Done();
        c.gain = 0.4f;
    } else if (name == "blast") {
        c.samples =
            Synth(r, 0.7f).Noise(0, 0.68f, 0.35f, 0.02f, 1.0f, 4).Tone(0, 0.3f, 90, 40, 0.8f, 0, 4).Done();
        c.gain = 0.5f;
    } else if (name == "win") {
        Synth s(r, 1.4f);
        const int notes[] = {0, 4, 7, 12};
        // The notes start at 0, 0.14, 0.28 and 0.42 s; the last is held until 1.22 s, within the
        // 1.4 s buffer.
        for (int i = 0; i < 4; ++i)
            s.Tone(0.14f * float(i), i == 3 ? 0.8f : 0.2f, Note(notes[i]), Note(notes[i]), 0.6f, 2, 2);
        // A quieter fifth sounds along with the held last note.
        s.Tone(0.42f, 0.8f, Note(7), Note(7), 0.35f, 2, 2);
        c.samples = s.Done();
        c.gain = 0.45f;
    } else if (name == "lose") {
        Synth s(r, 1.3f);
        const int notes[] = {0, -2, -4, -9};
        // Each note lasts 0.26 s but the next comes after 0.22 s, so they overlap slightly.
        for (int i = 0; i < 4; ++i)
            s.Tone(0.22f * float(i), i == 3 ? 0.6f : 0.26f, Note(notes[i]), Note(notes[i]), 0.6f, 1, 2);
        c.samples = s.Done();
        c.gain = 0.4f;
    } else if (name == "button") {
        c.samples = Synth(r, 0.05f).Tone(0, 0.04f, 1200, 800, 0.6f).Noise(0, 0.01f, 0.8f, 0.8f, 0.3f).Done();
        c.gain = 0.3f;
    } else {
        // A name the bank was not told of: a short tone of its own pitch.
        uint32_t h = 2166136261u;  // FNV-1a
        // Hashing unsigned bytes gives the same pitch whether or not the platform's char is
        // signed.
        for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
        static const int steps[5] = {0, 2, 4, 7, 9};
        // The hash picks one of five pentatonic steps and one of two octaves, ten pitches from 220
        // to about 740 Hz, so different names can share one.
        float f = 220.0f * std::pow(2.0f, float(steps[h % 5] + 12 * int((h / 5) % 2)) / 12.0f);
        c.samples = Synth(r, 0.12f).Tone(0, 0.12f, f, f, 0.7f).Done();
        c.gain = 0.2f;
    }
    return c;
}

const SoundClipData& ClipBank::Music() {
    // Empty samples mean not made yet; a made loop has at least one sample.
    if (!music_.samples.empty()) return music_;
    // Four chords of two seconds (i - VI - III - VII in A minor): a soft pad, a bass and a ticking beat.
    const int roots[4] = {-12, -16, -21, -14};
    // Semitones from root to third: 3 makes the first chord minor, 4 the others major.
    const int thirds[4] = {3, 4, 4, 4};
    const float bar = 2.0f;
    Synth s(rate_, bar * 4);
    for (int i = 0; i < 4; ++i) {
        float at = bar * float(i);
        int root = roots[i];
        // The pad sits an octave above the root and the bass an octave below. The first chord is
        // thus 0, 3 and 7 over a bass of -24, or 110 Hz.
        for (int n : {0, thirds[i], 7})
            s.Tone(at, bar, Note(root + n + 12), Note(root + n + 12), 0.18f, 2, 1.2f);
        for (int b = 0; b < 4; ++b)
            s.Tone(at + 0.5f * float(b), 0.45f, Note(root - 12), Note(root - 12), 0.35f, 0, 3);
        // Eight ticks to the bar, a quarter of a second apart, the even ones louder.
        for (int b = 0; b < 8; ++b)
            s.Noise(at + 0.25f * float(b), 0.05f, 0.9f, 0.9f, b % 2 ? 0.05f : 0.09f, 10);
    }
    music_.samples = s.Done();
    music_.gain = 0.1f;
    return music_;
}

}  // namespace app
