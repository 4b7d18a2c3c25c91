#pragma once
// Mixes the game's sounds: each sound the engine played since the last Poll (and each blast it
// showed) starts its clip from the bank, at most a few of one clip at once so that a volley does not
// drown the rest, over a quiet music loop. Poll runs on the game's thread, Mix on the sound
// device's; a sound turned off in the settings mixes silence.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/sound/clip_bank.h"

namespace app {

class SoundMixer {
  public:
    explicit SoundMixer(int rate = 44100);

    // Starts the clips of what the engine played since the last call (the first call starts
    // with what comes after it). `soundOn` false stops everything.
    void Poll(bool soundOn);
    // Plays a clip by name now, as if the engine had.
    void Play(const std::string& name, float volume = 1);
    // Writes `samples` mono samples.
    void Mix(float* out, int samples);
    // The music loop under the game's sounds.
    void SetMusic(bool on);

    int rate() const { return bank_.rate(); }
    // Clips started since creation, by name (for tests and the run's notes).
    size_t Started(const std::string& name) const;

  private:
    struct Voice {
        const SoundClipData* clip = nullptr;
        std::string name;
        size_t at = 0;
        float volume = 1;
    };
    void StartLocked(const std::string& name, float volume);

    ClipBank bank_;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<std::pair<std::string, size_t>> started_;
    uint64_t seen_ = 0;
    bool polled_ = false;
    bool soundOn_ = true;
    bool music_ = false;
    size_t musicAt_ = 0;
};

}  // namespace app
