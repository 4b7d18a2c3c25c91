#pragma once
// The game's sounds as short generated tones: each clip name gets its own pitch, so shots,
// blasts and pickups are told apart by ear. Reads what the engine played from the effects log.
#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace app {

class ViewerAudio {
  public:
    ViewerAudio() = default;
    ~ViewerAudio();
    ViewerAudio(const ViewerAudio&) = delete;
    ViewerAudio& operator=(const ViewerAudio&) = delete;

    // Opens the default output device (SDL's audio must be initialised); false with a message.
    // Sounds played before this call are not heard.
    bool Open(std::string& error);
    // Starts a tone for each sound the engine played since the last call.
    void Poll();

    // The pitch of a clip, in Hz: the same name always sounds the same.
    static float PitchOf(const std::string& clipName);

  private:
    struct Voice {
        float frequency = 440;
        float phase = 0;
        float volume = 0.2f;
        int samplesLeft = 0;
        int samplesTotal = 0;
    };
    static void Callback(void* self, Uint8* stream, int bytes);
    void Mix(float* out, int samples);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    uint64_t seen_ = 0;
    std::mutex mutex_;
    std::vector<Voice> voices_;
};

}  // namespace app
