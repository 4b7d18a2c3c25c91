#pragma once
// The game's sounds on the machine's sound device: the clips the project makes in code, mixed
// (app/sound/mixer.h) from what the engine played, with the music loop under them.
#include <SDL.h>

#include <string>

#include "app/sound/mixer.h"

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
    // Starts the clips of what the engine played since the last call; follows the sound setting.
    void Poll();

  private:
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    SoundMixer mixer_{44100};
};

}  // namespace app
