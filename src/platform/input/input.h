#pragma once
// Pointer, keyboard and scroll state for one frame. A script (headless) or the window feeds it;
// components read it. The frame calls BeginFrame() first, then the feed, then the steps that read.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/types.h"

namespace eng {

class Input {
  public:
    static constexpr int kButtonCount = 3;
    // The scroll axis; any other axis name reads 0.
    static constexpr std::string_view kScrollAxis = "Mouse ScrollWheel";

    // Buttons 0..2; any other index reads false.
    bool ButtonPressed(int button) const;   // went down this frame
    bool ButtonHeld(int button) const;      // down now
    bool ButtonReleased(int button) const;  // went up this frame
    // Pixels, y counting from the bottom of the screen.
    Vec2 PointerPosition() const { return pointer_; }

    // Key names are lower case ("left shift", "r", "escape"); upper-case letters are folded.
    bool KeyPressed(std::string_view name) const;
    bool KeyHeld(std::string_view name) const;
    bool KeyReleased(std::string_view name) const;

    float Axis(std::string_view name) const;

    // Asks the UI toolkit's hook with the pointer position; false while no hook is installed.
    bool IsPointerOverUi() const;
    void SetPointerOverUiQuery(std::function<bool(Vec2)> query) { overUi_ = std::move(query); }

    // Feeding side. Clears this frame's edges and the scroll; call before the frame's feed.
    void BeginFrame();
    void SetButton(int button, bool down);  // an unknown index is ignored
    void SetPointer(Vec2 position) { pointer_ = position; }
    void SetKey(std::string_view name, bool down);
    void SetScroll(float value) { scroll_ = value; }
    void AddScroll(float delta) { scroll_ += delta; }  // for several wheel events in one frame

  private:
    struct State {
        bool held = false, pressed = false, released = false;
        void Set(bool down);
    };

  public:
    // What the feed left for one frame, edges included, to be put back as it was (a replay).
    struct Snapshot {
        State buttons[kButtonCount];
        std::map<std::string, State, std::less<>> keys;
        Vec2 pointer{0};
        float scroll = 0;
    };
    Snapshot Take() const;
    void Restore(const Snapshot& snapshot);

  private:
    const State* FindKey(std::string_view name) const;

    State buttons_[kButtonCount];
    std::map<std::string, State, std::less<>> keys_;
    Vec2 pointer_{0};
    float scroll_ = 0;
    std::function<bool(Vec2)> overUi_;
};

}  // namespace eng
