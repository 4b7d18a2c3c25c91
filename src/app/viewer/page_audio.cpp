#if defined(__EMSCRIPTEN__)
#include "app/viewer/page_audio.h"

#include <emscripten.h>

#include "ui/game_settings.h"

namespace app {

bool PageAudio::Open(std::string& error) {
    int known = EM_ASM_INT(
        {
            if (!Module.squadrunSoundOpen) return 0;
            Module.squadrunSoundOpen($0);
            return 1;
        },
        mixer_.rate());
    if (!known) {
        error = "the page plays no sound";
        return false;
    }
    mixer_.Poll(false);  // what was played before is not heard
    mixer_.SetMusic(true);
    open_ = true;
    return true;
}

void PageAudio::Poll() {
    if (!open_) return;
    // -1 until the first touch has started the page's sound: nothing piles up before it.
    int wanted = EM_ASM_INT({ return Module.squadrunSoundWanted(); });
    if (wanted < 0) {
        mixer_.Poll(false);
        return;
    }
    mixer_.Poll(GameSettings::SoundOn());
    if (wanted == 0) return;
    block_.resize(size_t(wanted));
    mixer_.Mix(block_.data(), wanted);
    EM_ASM({ Module.squadrunSoundFeed(HEAPF32.slice($0 >> 2, ($0 >> 2) + $1)); }, block_.data(), wanted);
}

}  // namespace app
#endif
