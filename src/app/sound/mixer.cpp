/*
 * Keeps a list of playing voices and sums them into the device's buffer. Poll and Play add voices
 * through StartLocked, and Mix advances and removes them; the voices, the switches and the bank's
 * clips are shared under mutex_. The log position seen_ belongs to Poll alone.
 */
#include "app/sound/mixer.h"

#include <algorithm>

#include "platform/presentation/effects_log.h"

namespace app {
namespace {
constexpr size_t kMostVoices = 24;
constexpr int kMostOfOneClip = 3;
}  // namespace

SoundMixer::SoundMixer(int rate) : bank_(rate) {
    bank_.Music();
    for (const std::string& name : ClipBank::KnownNames()) bank_.Clip(name);  // made before the device asks
}

void SoundMixer::Poll(bool soundOn) {
    if (!polled_) {
        polled_ = true;
        seen_ = eng::EffectsLog::LastSequence();
    }
    std::deque<eng::EffectEvent> events = eng::EffectsLog::Since(seen_);
    // Moves on even while the sound is off, so turning it on again does not replay what was
    // missed.
    if (!events.empty()) seen_ = events.back().sequence;
    std::lock_guard<std::mutex> lock(mutex_);
    soundOn_ = soundOn;
    if (!soundOn) {
        voices_.clear();
        return;
    }
    for (const eng::EffectEvent& e : events) {
        if (e.kind == eng::EffectEventKind::SoundPlay)
            StartLocked(e.name, e.volume);
        else if (e.kind == eng::EffectEventKind::ParticlePlay)
            if (std::string clip = ClipBank::ClipForEffect(e.name); !clip.empty()) StartLocked(clip, 1);
    }
}

void SoundMixer::Play(const std::string& name, float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes by the setting the last Poll was given.
    if (soundOn_) StartLocked(name, volume);
}

void SoundMixer::SetMusic(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    music_ = on;
}

size_t SoundMixer::Started(const std::string& name) const {
    for (const auto& [n, count] : started_)
        if (n == name) return count;
    return 0;
}

// The caller must hold mutex_. When the limits are reached the new sound is dropped and those
// playing go on.
void SoundMixer::StartLocked(const std::string& name, float volume) {
    if (voices_.size() >= kMostVoices) return;
    int same =
        int(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.name == name; }));
    if (same >= kMostOfOneClip) return;
    Voice v;
    // The bank's clips keep their address, so the voice can hold a pointer. A name not made before
    // is synthesised here, under the lock.
    v.clip = &bank_.Clip(name);
    v.name = name;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    voices_.push_back(v);
    auto it = std::find_if(started_.begin(), started_.end(), [&](const auto& s) { return s.first == name; });
    if (it == started_.end())
        started_.emplace_back(name, 1);
    else
        ++it->second;
}

void SoundMixer::Mix(float* out, int samples) {
    // Cleared first, so that returning early leaves silence.
    std::fill(out, out + samples, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!soundOn_) return;
    if (music_) {
        const SoundClipData& m = bank_.Music();
        for (int i = 0; i < samples; ++i) {
            out[i] += m.gain * m.samples[musicAt_];
            // The position outlasts the call, so the next buffer goes on from here and wraps at
            // the loop's end.
            musicAt_ = (musicAt_ + 1) % m.samples.size();
        }
    }
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        float g = v.clip->gain * v.volume;
        // What is left of the clip, at most a buffer: 5292 samples with 5120 played leave 172.
        int n = int(std::min<size_t>(size_t(samples), s.size() - std::min(v.at, s.size())));
        for (int i = 0; i < n; ++i) out[i] += g * s[v.at + size_t(i)];
        v.at += size_t(n);
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.clip->samples.size(); });
    // Voices and music together can pass full scale.
    for (int i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace app
