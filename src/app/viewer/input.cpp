/*
 * Routes SDL's mouse, wheel and key events into the engine's input, one event per call.
 */
#include "app/viewer/input.h"

#include <cctype>

namespace app {

std::string EngineKeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // The cast matters because tolower is undefined for negative values, which bytes of a
    // non-ASCII name can be.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void FeedEvent(const SDL_Event& e, eng::Input& input, const PointerMapping& mapping, bool pointerFree) {
    auto button = [](Uint8 b) {
        return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            input.SetPointer(mapping.ToScreen(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The position goes in before the button, so a press counts where it was made even if
            // no motion event came first.
            input.SetPointer(mapping.ToScreen(float(e.button.x), float(e.button.y)));
            // A release always reaches the game, so a button never sticks down under an overlay.
            if (pointerFree || !down) input.SetButton(button(e.button.button), down);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (pointerFree) input.AddScroll(0.1f * float(e.wheel.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key makes SDL repeat its key-down; the repeats are dropped, and pointerFree
            // plays no part for keys.
            if (!e.key.repeat) input.SetKey(EngineKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

}  // namespace app
