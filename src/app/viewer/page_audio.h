#pragma once
// The game's sounds in the browser: the clips the project makes in code, mixed (app/sound/mixer.h)
// from what the engine played, go to the page, which plays them through an AudioWorklet
// (web/page/sound-worklet.js) that it starts on the player's first touch. Each frame hands the page
// as many samples as keep the worklet a little ahead of what it plays. Built only for the browser.
#include <string>
#include <vector>

#include "app/sound/mixer.h"

namespace app {

class PageAudio {
  public:
    // Tells the page the mixer's rate; the sound starts with the first touch.
    bool Open(std::string& error);
    // Starts the clips of what the engine played since the last call and mixes what the page asks
    // for; follows the sound setting. Until the page's sound has started, nothing is kept.
    void Poll();

  private:
    SoundMixer mixer_{44100};
    std::vector<float> block_;
    bool open_ = false;
};

}  // namespace app
