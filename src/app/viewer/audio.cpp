#include "app/viewer/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/presentation/effects_log.h"

namespace app {
namespace {
constexpr size_t kMaxVoices = 24;  // a volley of shots should not drown everything else
constexpr float kTau = 6.28318530718f;
}  // namespace

ViewerAudio::~ViewerAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool ViewerAudio::Open(std::string& error) {
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &ViewerAudio::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        return false;
    }
    rate_ = have.freq;
    seen_ = eng::EffectsLog::LastSequence();
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

float ViewerAudio::PitchOf(const std::string& clipName) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : clipName) h = (h ^ c) * 16777619u;
    // Two octaves of a pentatonic scale above A3: any two clips sound pleasant together.
    static const int steps[5] = {0, 2, 4, 7, 9};
    int note = steps[h % 5] + 12 * int((h / 5) % 2);
    return 220.0f * std::pow(2.0f, float(note) / 12.0f);
}

void ViewerAudio::Poll() {
    if (!device_) return;
    std::deque<eng::EffectEvent> events = eng::EffectsLog::Since(seen_);
    if (events.empty()) return;
    seen_ = events.back().sequence;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const eng::EffectEvent& e : events) {
        if (e.kind != eng::EffectEventKind::SoundPlay || voices_.size() >= kMaxVoices) continue;
        Voice v;
        v.frequency = PitchOf(e.name);
        v.volume = 0.18f * std::clamp(e.volume, 0.0f, 1.0f);
        v.samplesTotal = v.samplesLeft = int(rate_ * (e.loop ? 0.3f : 0.12f));
        voices_.push_back(v);
    }
}

void ViewerAudio::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<ViewerAudio*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

void ViewerAudio::Mix(float* out, int samples) {
    std::fill(out, out + samples, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        float step = kTau * v.frequency / float(rate_);
        int n = std::min(samples, v.samplesLeft);
        for (int i = 0; i < n; ++i) {
            float age = float(v.samplesTotal - v.samplesLeft + i) / float(v.samplesTotal);
            float envelope =
                std::min(1.0f, age * 40.0f) * (1.0f - age) * (1.0f - age);  // click-free attack, fast decay
            out[i] += v.volume * envelope * std::sin(v.phase);
            v.phase = std::fmod(v.phase + step, kTau);
        }
        v.samplesLeft -= n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.samplesLeft <= 0; });
    for (int i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace app
