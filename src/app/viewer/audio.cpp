#include "app/viewer/audio.h"

#include "ui/game_settings.h"

namespace app {

ViewerAudio::~ViewerAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool ViewerAudio::Open(std::string& error) {
    SDL_AudioSpec want{}, have{};
    want.freq = mixer_.rate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &ViewerAudio::Callback;
    want.userdata = this;
    // The mixer makes one rate and one channel; SDL converts for a device that wants others.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        return false;
    }
    mixer_.Poll(GameSettings::SoundOn());  // what was played before is not heard
    mixer_.SetMusic(true);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void ViewerAudio::Poll() {
    if (device_) mixer_.Poll(GameSettings::SoundOn());
}

void ViewerAudio::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<ViewerAudio*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

}  // namespace app
