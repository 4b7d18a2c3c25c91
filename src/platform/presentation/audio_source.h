#pragma once
// A sound emitter on a scene object. Headless it records what it plays in the effects log and
// counts as playing for the clip's length (game time), or until stopped when it loops.
// Going inactive or disabled stops it.
#include "platform/core/reflect.h"
#include "platform/presentation/sound_clip.h"

namespace eng {

class AudioSource : public Component {
  public:
    SoundClip clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;  // plays each time it becomes live

    static void Describe(TypeBuilder<AudioSource>& t);

    // Starts `clip` from the beginning; an unset clip does nothing.
    void Play();
    void Stop();
    // Plays another clip once on top of whatever plays, at volume x volumeScale.
    void PlayOneShot(const SoundClip& oneShot, float volumeScale = 1);
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    double Now() const;

    bool playing_ = false;     // `clip` was started and not stopped
    double clipEnd_ = 0;       // when a non-looping `clip` ends
    double oneShotsEnd_ = -1;  // when the last one-shot ends
};

}  // namespace eng
