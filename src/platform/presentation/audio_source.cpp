/*
 * Models sound as end times in game seconds plus events in the effects log. Play and PlayOneShot
 * each set their own end time, and isPlaying compares both with the clock, so no per-frame step
 * has to notice a clip ending. Stop cancels both, and enabling or disabling the component leads
 * into Play and Stop.
 */
#include "platform/presentation/audio_source.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/effects_log.h"

namespace eng {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Doc("the sound played")
        .Field("volume", &AudioSource::volume, Between(0, 1))
        .Doc("loudness, 0 to 1")
        .Field("loop", &AudioSource::loop)
        .Doc("true: plays until stopped")
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Doc("starts playing when the object is created")
        .Property("isPlaying", &AudioSource::isPlaying)
        .Doc("true while the clip sounds")
        .Method("Play", &AudioSource::Play)
        .Doc("plays the clip from the start")
        .Method("Stop", &AudioSource::Stop)
        .Doc("stops the clip");
}

double AudioSource::Now() const {
    return world().time().time;
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    clipEnd_ = Now() + clip.length;
    EffectsLog::Record({EffectEventKind::SoundPlay, clip.name, transform().position(), Now(), volume, loop});
}

void AudioSource::Stop() {
    // Must be asked before the state below is cleared: a stop is logged if something still
    // sounded, not for a clip that had already run out.
    bool was = isPlaying();
    playing_ = false;
    oneShotsEnd_ = -1;
    if (was)
        EffectsLog::Record(
            {EffectEventKind::SoundStop, clip.name, transform().position(), Now(), volume, loop});
}

void AudioSource::PlayOneShot(const SoundClip& oneShot, float volumeScale) {
    if (!oneShot) return;
    // One end time serves overlapping one-shots: a 2 s clip at time 10 and a 0.5 s clip at 11
    // leave it at 12.
    oneShotsEnd_ = std::max(oneShotsEnd_, Now() + oneShot.length);
    EffectsLog::Record({EffectEventKind::SoundPlay, oneShot.name, transform().position(), Now(),
                        volume * volumeScale, false});
}

bool AudioSource::isPlaying() const {
    double now = Now();
    // playing_ stays true after a non-looping clip runs out, so the end time has to decide.
    if (playing_ && (loop || now < clipEnd_)) return true;
    return now < oneShotsEnd_;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace eng
